#pragma once

// Hands every application link to the workspace controller: the launch links once at
// start, then each link that arrives while the program runs.

#include <QObject>
#include <QPointer>

namespace quorvex {

class AppLinks;
class QuorvexController;

class DeepLinkService : public QObject {
    Q_OBJECT
public:
    DeepLinkService(QuorvexController* controller, AppLinks* links, QObject* parent = nullptr);
    ~DeepLinkService() override;

    void start();
    void dispose();

private:
    void deliver(const QString& link);

    QPointer<QuorvexController> m_controller;
    QPointer<AppLinks> m_links;
    QMetaObject::Connection m_subscription;
};

} // namespace quorvex
