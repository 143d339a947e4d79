pragma ComponentBehavior: Bound
import QtQuick
import Quorvex

// What the screens read of the controller and the synchronous operations they call, by
// the names they use: one line per member, named after it, grouped by area. The tests'
// build lints this file against the controller's type (a missing or misnamed member fails
// it), and tst_controller_completeness reads every line from the real controller. The
// administration, live-operations, billing and AI areas are read through their objects
// (`controller.admin` ...). A new area adds its lines here.
QtObject {
    id: surface
    required property QuorvexController controller

    // session
    readonly property var user: surface.controller.user
    readonly property bool isAdminUser: surface.controller.isAdminUser
    readonly property bool keepSignedIn: surface.controller.keepSignedIn

    // startup
    readonly property var lastActionError: surface.controller.lastActionError
    function setSelectedTab() { surface.controller.setSelectedTab(0) }
    readonly property string themeMode: surface.controller.themeMode
    readonly property string appLocale: surface.controller.appLocale
    function setThemeMode() { surface.controller.setThemeMode("system") }
    function setAppLocale() { surface.controller.setAppLocale("en") }

    // security
    readonly property bool twoFactorEnabled: surface.controller.twoFactorEnabled

    // lock
    function takePendingDial() { return surface.controller.takePendingDial() }
    readonly property bool biometricUnlock: surface.controller.biometricUnlock
    readonly property int autoLockMinutes: surface.controller.autoLockMinutes
    readonly property bool biometricSensitiveActions: surface.controller.biometricSensitiveActions
    readonly property bool biometricHasFace: surface.controller.biometricHasFace
    function setAutoLockMinutes() { surface.controller.setAutoLockMinutes(5) }
    function setBiometricSensitiveActions() { surface.controller.setBiometricSensitiveActions(false) }
    function lockAppNow() { surface.controller.lockAppNow() }

    // sip
    readonly property string registeredExtension: surface.controller.registeredExtension

    // calls: the call's fields live on `call`
    readonly property var activeCall: surface.controller.call.activeCall
    readonly property var incomingCallAlert: surface.controller.call.incomingCallAlert
    readonly property bool callConnected: surface.controller.call.callConnected
    readonly property int callSeconds: surface.controller.call.callSeconds
    readonly property bool callOverlayExpanded: surface.controller.call.callOverlayExpanded
    readonly property bool recordingActive: surface.controller.call.recordingActive
    readonly property var callQualitySample: surface.controller.call.callQualitySample
    readonly property var consultTarget: surface.controller.call.consultTarget
    readonly property var consultStatus: surface.controller.call.consultStatus
    readonly property var consultLimitNotice: surface.controller.call.consultLimitNotice
    readonly property int missedCallBadge: surface.controller.call.missedCallBadge

    // realtime
    readonly property bool realtimeConnected: surface.controller.realtimeConnected
    readonly property int teamUnreadTotal: surface.controller.teamUnreadTotal

    // admin: `controller.admin`
    readonly property bool pbxHubLoading: surface.controller.admin.pbxHubLoading

    // liveops: `controller.liveOps`
    readonly property var liveOps: surface.controller.liveOps.liveOps
    function markMissedCallsRead() { surface.controller.liveOps.markMissedCallsRead() }

    // billing: `controller.billing`
    readonly property var tenants: surface.controller.billing.tenants
    readonly property var transactions: surface.controller.billing.transactions
    readonly property var planUsage: surface.controller.billing.planUsage
    readonly property var globalRates: surface.controller.billing.globalRates
    readonly property real walletBalance: surface.controller.billing.walletBalance
    readonly property string billingType: surface.controller.billing.billingType
    readonly property var voicemails: surface.controller.billing.voicemails
    readonly property int unreadVoicemailCount: surface.controller.billing.unreadVoicemailCount
    readonly property var crmContacts: surface.controller.billing.crmContacts
    function matchRateForNumber() { return surface.controller.billing.matchRateForNumber("+44 20 7946 0321") }
    function estimatedMinutesForRate() { return surface.controller.billing.estimatedMinutesForRate(0.03) }
    function recordingStreamUrl() { return surface.controller.billing.recordingStreamUrl("rec_7f3a91") }

    // ai: `controller.ai`
    readonly property bool smsEnabled: surface.controller.ai.smsEnabled
    readonly property bool whatsappEnabled: surface.controller.ai.whatsappEnabled
    readonly property string countryCode: surface.controller.ai.countryCode
    readonly property string agoraAppId: surface.controller.ai.agoraAppId
    readonly property bool agoraHasCertificate: surface.controller.ai.agoraHasCertificate
    readonly property bool agoraEnabled: surface.controller.ai.agoraEnabled
    function clearAgoraSession() { surface.controller.ai.clearAgoraSession() }
}
