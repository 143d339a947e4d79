#pragma once

// The application entry: versions, the workspace controller and its initialisation, the
// deep-link listener and the QML root in the main window. The host program and the start-up
// benchmark run it the same way.

#include <QObject>
#include <QPointer>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace quorvex {

class AppLinks;
class DeepLinkService;
class QuorvexController;

class AppEntry : public QObject {
    Q_OBJECT
public:
    // `links` may be null (no application links); neither is owned.
    AppEntry(QuorvexController* controller, AppLinks* links, QObject* parent = nullptr);
    ~AppEntry() override;

    // Sets the versions, starts the controller's initialisation without waiting, starts the
    // link listener and shows the root. False when the root could not be loaded.
    bool start();

    QQmlApplicationEngine* engine() const { return m_engine.get(); }
    QQuickWindow* window() const;
    QuorvexController* controller() const { return m_controller; }

    // The application's version into the shared application and SIP user-agent versions;
    // an empty version keeps the build-time values.
    static void applyVersion(const QString& version);

private:
    void startMediaWhenSignedIn();
    void onCallChanged();
    void releaseAfterFrame();

    QPointer<QuorvexController> m_controller;
    QPointer<AppLinks> m_links;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    DeepLinkService* m_deepLinks = nullptr;
    bool m_mediaStarted = false;
    bool m_releasePending = false;
};

} // namespace quorvex
