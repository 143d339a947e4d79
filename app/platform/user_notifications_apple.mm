// macOS: local notifications through the UserNotifications framework. The framework has no
// channels; our fixed ids become request identifiers, so showing an id again replaces the
// notification. Its answers come on its own queue and are handed back through futures.

#include "platform/local_notifications.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#import <UserNotifications/UserNotifications.h>

// Shows our notifications while the application is in front, as alerts with sound.
@interface QuorvexNotificationPresenter : NSObject <UNUserNotificationCenterDelegate>
@end

@implementation QuorvexNotificationPresenter
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions))completionHandler
{
    completionHandler(UNNotificationPresentationOptionBanner | UNNotificationPresentationOptionList
                      | UNNotificationPresentationOptionSound);
}
@end

namespace quorvex {

namespace {

using Answer = std::optional<QString>;

// A promise the framework's queue fulfils with nothing or the error's text.
struct PendingAnswer {
    std::shared_ptr<QPromise<Answer>> promise = std::make_shared<QPromise<Answer>>();
    QFuture<Answer> future = promise->future();

    PendingAnswer() { promise->start(); }
    void finish(NSError* error) const
    {
        Answer answer;
        if (error)
            answer = QString::fromNSString(error.localizedDescription);
        promise->addResult(answer);
        promise->finish();
    }
};

NSString* identifierOf(int id) { return [NSString stringWithFormat:@"%d", id]; }

class AppleUserNotifications final : public LocalNotifications {
public:
    QCoro::Task<Answer> initialize() override
    {
        if (!m_presenter) {
            m_presenter = [[QuorvexNotificationPresenter alloc] init];
            UNUserNotificationCenter.currentNotificationCenter.delegate = m_presenter;
        }
        co_return std::nullopt;
    }

    QCoro::Task<Answer> requestPermission() override
    {
        PendingAnswer pending;
        // Neither provisional nor critical.
        const UNAuthorizationOptions options = UNAuthorizationOptionAlert | UNAuthorizationOptionSound
            | UNAuthorizationOptionBadge;
        [UNUserNotificationCenter.currentNotificationCenter
            requestAuthorizationWithOptions:options
                          completionHandler:^(BOOL, NSError* error) { pending.finish(error); }];
        const Answer answer = co_await pending.future;
        co_return answer;
    }

    QCoro::Task<Answer> show(LocalNotification notification) override
    {
        UNMutableNotificationContent* content = [[UNMutableNotificationContent alloc] init];
        // Shown as plain text: nothing to escape.
        content.title = notification.title.toNSString();
        content.body = notification.body.toNSString();
        content.userInfo = @{@"payload" : notification.payload.toNSString()};
        content.sound = UNNotificationSound.defaultSound;
        if (notification.channel.category == NotificationChannel::Category::Call)
            content.interruptionLevel = UNNotificationInterruptionLevelActive;
        UNNotificationRequest* request = [UNNotificationRequest requestWithIdentifier:identifierOf(notification.id)
                                                                              content:content
                                                                              trigger:nil];
        PendingAnswer pending;
        [UNUserNotificationCenter.currentNotificationCenter
            addNotificationRequest:request
             withCompletionHandler:^(NSError* error) { pending.finish(error); }];
        const Answer answer = co_await pending.future;
        co_return answer;
    }

    QCoro::Task<Answer> cancel(int id) override
    {
        NSArray<NSString*>* identifiers = @[ identifierOf(id) ];
        UNUserNotificationCenter* center = UNUserNotificationCenter.currentNotificationCenter;
        [center removePendingNotificationRequestsWithIdentifiers:identifiers];
        [center removeDeliveredNotificationsWithIdentifiers:identifiers];
        co_return std::nullopt;
    }

private:
    QuorvexNotificationPresenter* m_presenter = nil; // the centre keeps only a weak reference
};

} // namespace

std::shared_ptr<LocalNotifications> LocalNotifications::platformDefault()
{
    static std::weak_ptr<LocalNotifications> shared;
    std::shared_ptr<LocalNotifications> instance = shared.lock();
    if (!instance) {
        instance = std::make_shared<AppleUserNotifications>();
        shared = instance;
    }
    return instance;
}

} // namespace quorvex
