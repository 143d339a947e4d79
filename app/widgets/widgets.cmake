# The brand mark, the shared widget kit, sheets' building blocks and the start-up splash.
target_sources(App PRIVATE
  widgets/svg_path.h widgets/svg_path.cpp
  widgets/brand_mark.h widgets/brand_mark.cpp
  widgets/ui_kit.h widgets/ui_kit.cpp
)

set_source_files_properties(widgets/Sheets.qml PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
qt_target_qml_sources(App QML_FILES
  widgets/QuorvexIcon.qml
  widgets/BrandMark.qml
  widgets/TenantBrandLogo.qml
  widgets/PbxListCard.qml
  widgets/PbxRow.qml
  widgets/StatusPill.qml
  widgets/SheetHeader.qml
  widgets/DeleteButton.qml
  widgets/ConfirmDeleteDialog.qml
  widgets/Sheets.qml
  widgets/CopyButton.qml
  widgets/BottomSheet.qml
  widgets/FloatingNotice.qml
  widgets/ChoiceChip.qml
  widgets/FilterChip.qml
  widgets/PullToRefresh.qml
  widgets/PulseRing.qml
  widgets/QuorvexStartupLoader.qml
  widgets/BiometricLockOverlay.qml
)
