# The sign-in screen with company sign-up and the linked QR sign-in.
target_sources(App PRIVATE
  screens/auth_form.h screens/auth_form.cpp
  screens/auth_screen_state.h screens/auth_screen_state.cpp
  screens/qr_scan_gate.h screens/qr_scan_gate.cpp
)

qt_target_qml_sources(App QML_FILES
  screens/AuthScreen.qml
  screens/AuthBanner.qml
  screens/AuthBrandPanel.qml
  screens/AuthFormCard.qml
  screens/AuthTextField.qml
  screens/PackagePicker.qml
  screens/AuthIcon.qml
  screens/PasswordResetDialog.qml
  screens/QrSignInDialog.qml
)
