/*
 * Runs the dialer page: the number being typed, the recent-call and contact lists, the line's
 * status texts, the power dialer, the extension switcher and the add-contact dialog.
 * controllerReplaced() moves the listeners to the new controller and fills the lists; later
 * signals refill them or are passed on as changed(). Number edits go through setDialedNumber(),
 * which keeps number and preset label in step, and placeCall() hands both to the controller.
 * Getters read the controller at each call, and most actions do nothing without one.
 */
#include "screens/dialer/dialer_tab_state.h"

#include "controller/admin_area.h"
#include "controller/api_service.h"
#include "controller/billing_area.h"
#include "controller/liveops_area.h"
#include "screens/dialer/dialer_rules.h"
#include "widgets/call_row.h"

#include <QPointer>
#include <QTimer>

namespace quorvex {

DialerTabState::DialerTabState(QObject* parent)
    : ScreenState(parent)
{
    // The line pill and its error (sip, startup's notice), the rate hint (billing), the
    // unread messages (realtime), the power dialer (dialling) and the presence the
    // extension switcher shows (liveops, with the call's fields below).
    follow({ControllerArea::Sip, ControllerArea::Startup, ControllerArea::Realtime, ControllerArea::Dialling,
            ControllerArea::LiveOps});
    follow({BillingPart::Rates});
    // Connected in the constructor, so handlers attached to changed() after construction run later
    // and already see the raised count.
    connect(this, &ScreenState::changed, this, [this] { ++m_revision; });
}

DialerTabState::~DialerTabState() = default;

void DialerTabState::controllerReplaced()
{
    for (const auto& c : std::as_const(m_listeners))
        disconnect(c);
    // The old handles are dropped before the null check; otherwise a later replacement would go
    // through connections that are already cut.
    m_listeners.clear();
    QuorvexController* c = controller();
    // With no controller the lists keep the records they last had.
    if (!c)
        return;
    // Recent is the live-operations area's call list, which holds this device's records too.
    m_listeners << connect(c->liveOps(), &LiveOpsArea::changed, this, &DialerTabState::fillRecent);
    m_listeners << connect(c->billing(), &BillingArea::contactsChanged, this, &DialerTabState::readContacts);
    CallState* call = c->call();
    m_listeners << connect(call, &CallState::missedCallBadgeChanged, this, &ScreenState::changed);
    // The switcher's presence of the own extension follows the call.
    for (auto signal : {&CallState::activeCallChanged, &CallState::callConnectedChanged,
                        &CallState::incomingCallAlertChanged})
        m_listeners << connect(call, signal, this, &ScreenState::changed);
    // A dial link that comes while the page is shown (the page takes one that came before).
    m_listeners << connect(c, &QuorvexController::lockChanged, this, &DialerTabState::takePendingDial);
    // The signals above report later changes only, so what is already held is read here once.
    fillRecent();
    readContacts();
    takePendingDial();
}

void DialerTabState::takePendingDial()
{
    QuorvexController* c = controller();
    if (!c)
        return;
    // Runs at each lock change as well, when there is often nothing waiting; an invalid or null
    // value ends it.
    const QVariant pending = c->takePendingDial();
    if (!pending.isValid() || pending.isNull())
        return;
    const QString number = pending.toString();
    // After the current frame, and only while the page is still there.
    QTimer::singleShot(0, this, [this, number] {
        // No label is passed, so a label left from an earlier number does not stick to the linked
        // one.
        setDialedNumber(number);
        selectSegment(0);
    });
}

// --- the number ------------------------------------------------------------------------

void DialerTabState::setDialedNumber(const QString& number, const std::optional<QString>& presetLabel)
{
    // Cuts to 24 characters but does not filter; numberEdited() filters before it comes here. The
    // label is replaced at every set, so callers that pass none, such as a key press or a
    // backspace, drop it.
    m_dialed = number.left(DialerRules::kMaxDialed);
    m_presetLabel = presetLabel;
    Q_EMIT changed();
}

// Takes the label as a variant: invalid or null means no label, anything else becomes text. The
// explicit optional picks the overload above.
void DialerTabState::setDialedNumber(const QString& number, const QVariant& presetLabel)
{
    if (presetLabel.isValid() && !presetLabel.isNull())
        setDialedNumber(number, std::optional<QString>(presetLabel.toString()));
    else
        setDialedNumber(number, std::nullopt);
}

void DialerTabState::onKeyPress(const QString& key, bool longPressZero)
{
    // Every press clicks, a full number's too.
    if (QuorvexController* c = controller())
        c->playKeyClick();
    if (longPressZero && key == QLatin1String("0")) {
        // This comes ahead of the full-number check; on a number of 24 characters the cut in
        // setDialedNumber() removes the plus again.
        setDialedNumber(m_dialed + QLatin1Char('+'));
        return;
    }
    // Leaving here, rather than letting the cut drop the key, also keeps the preset label.
    if (m_dialed.size() >= DialerRules::kMaxDialed)
        return;
    setDialedNumber(m_dialed + key);
}

void DialerTabState::onBackspace()
{
    // An empty number sends no signal and leaves the label alone.
    if (m_dialed.isEmpty())
        return;
    setDialedNumber(m_dialed.chopped(1));
}

void DialerTabState::clearNumber() { setDialedNumber(QString()); }

void DialerTabState::numberEdited(const QString& text)
{
    // The same text without a label changes nothing. The same text under a label goes on, and the
    // label is cleared.
    if (text == m_dialed && !m_presetLabel)
        return;
    setDialedNumber(DialerRules::filterNumberInput(text));
}

bool DialerTabState::placeCall(const QString& fieldText, bool video)
{
    // The field's text wins over the stored number, which serves only when the field is blank.
    QString number = fieldText.trimmed().isEmpty() ? m_dialed : fieldText;
    number = number.trimmed();
    if (number.isEmpty()) {
        Q_EMIT focusNumberRequested();
        Q_EMIT noticeRequested(QStringLiteral("Type or tap an extension or phone number to call."));
        return false;
    }
    // The label is handed back in because a set without one would clear it just before the call
    // needs it.
    if (number != m_dialed)
        setDialedNumber(number, m_presetLabel);
    if (QuorvexController* c = controller())
        c->startOutboundCall(number, m_presetLabel, video);
    // True means there was a number to call; it is returned without a controller too, when no call
    // is started.
    return true;
}

// --- segments ---------------------------------------------------------------------------

void DialerTabState::selectSegment(int segment)
{
    // The valid segments are 0 to 2: 1 loads the calls, 2 the contacts, and 0 loads nothing.
    if (segment < 0 || segment > 2)
        return;
    // There is no test for the same segment, so choosing the shown one again fetches its data
    // again.
    m_segment = segment;
    Q_EMIT changed();
    QuorvexController* c = controller();
    if (!c)
        return;
    if (segment == 1) {
        c->liveOps()->markMissedCallsRead();
        refreshCalls();
    } else if (segment == 2) {
        c->billing()->fetchCrmContacts();
    }
}

void DialerTabState::setMissedOnly(bool on)
{
    if (m_missedOnly == on)
        return;
    m_missedOnly = on;
    // Refilled before changed(), so that whoever reacts to the signal finds the list already
    // matching the switch.
    fillRecent();
    Q_EMIT changed();
}

void DialerTabState::setContactQuery(const QString& text)
{
    if (m_contactQuery == text)
        return;
    m_contactQuery = text;
    fillContacts();
    Q_EMIT changed();
}

void DialerTabState::refreshCalls()
{
    if (QuorvexController* c = controller())
        c->liveOps()->fetchReportsData();
}

void DialerTabState::fillRecent()
{
    QuorvexController* c = controller();
    if (!c)
        return;
    // The missed calls are picked before the cut, so the limit applies to them alone and older
    // missed calls are not crowded out by answered ones.
    QList<CdrRecord> records = m_missedOnly ? c->liveOps()->missedCalls() : c->liveOps()->cdrs();
    if (records.size() > kRecentShown)
        records.resize(kRecentShown);
    m_recent.setRecords(std::move(records));
}

// Builds a search over `all`, with the searchable forms of each contact. readContacts() keeps one
// for repeated queries; filterContacts() makes one for a single query.
DirectorySearch<CrmContactItem> DialerTabState::contactSearch(const QList<CrmContactItem>& all)
{
    // The directory's rule over name, number and company, then plain text in the rest.
    return {all, [](const CrmContactItem& item) {
                DirectoryEntry entry;
                entry.name = item.displayName;
                entry.number = item.phone;
                entry.kind = DirectoryKind::contact;
                entry.subtitle = item.company;
                return DirectorySearchForms(entry, {item.phone, item.email, item.address});
            }};
}

QList<CrmContactItem> DialerTabState::filterContacts(const QList<CrmContactItem>& all, const QString& query)
{
    return contactSearch(all).filter(query);
}

void DialerTabState::readContacts()
{
    QuorvexController* c = controller();
    if (!c)
        return;
    // A reload that brings the same contacts makes nothing again.
    const QList<CrmContactItem>& contacts = c->billing()->crmContacts();
    // The kept search is tied to the contacts it was built from, so it is replaced only when they
    // differ. Typing a query then needs no rebuild, only fillContacts().
    if (!m_contactSearch.isOf(contacts))
        m_contactSearch = contactSearch(contacts);
    fillContacts();
}

void DialerTabState::fillContacts()
{
    // The filtered list is kept beside the model because powerDialContacts() dials from it, in the
    // order shown.
    m_listedContacts = m_contactSearch.filter(m_contactQuery);
    m_contacts.setRecords(m_listedContacts);
}

// --- texts of the line row ---------------------------------------------------------------

QString DialerTabState::pillText() const
{
    const QuorvexController* c = controller();
    if (!c)
        return {};
    return DialerRules::sipPillText(c->sipStatusName(), c->registeredExtension(), c->sipStatusCause().value_or(QString()));
}

QColor DialerTabState::pillTone() const
{
    const QuorvexController* c = controller();
    return DialerRules::sipPillTone(c ? c->sipStatusName() : QString());
}

bool DialerTabState::lineErrorShown() const
{
    const QuorvexController* c = controller();
    if (!c)
        return false;
    const auto error = c->lastActionError();
    // An empty error text does not count. A failed registration shows the row even with no text of
    // its own; lineErrorText() then supplies one.
    return (error && !error->isEmpty()) || c->sipStatus() == SipRegStatus::failed;
}

QString DialerTabState::lineErrorText() const
{
    const QuorvexController* c = controller();
    if (!c)
        return {};
    // The last action's error comes first, then the registration's cause, then a fixed sentence,
    // so the row is never blank while a controller is set.
    if (const auto error = c->lastActionError(); error && !error->isEmpty())
        return *error;
    if (const auto cause = c->sipStatusCause(); cause && !cause->isEmpty())
        return *cause;
    return QStringLiteral("SIP phone line is not registered.");
}

QString DialerTabState::lineErrorAction() const
{
    const QuorvexController* c = controller();
    // Reconnecting needs an extension to register; without one the button offers to pick one.
    return c && !c->registeredExtension().isEmpty() ? QStringLiteral("Reconnect") : QStringLiteral("Pick Ext");
}

QString DialerTabState::rateHint() const
{
    const QuorvexController* c = controller();
    // A number set with a label gets no rate hint.
    if (!c || m_presetLabel)
        return {};
    const BillingArea* billing = c->billing();
    const auto rate = billing->matchRateForNumber(m_dialed);
    // No matching rate gives an empty hint, not a price of zero.
    if (!rate)
        return {};
    QString text = QStringLiteral("%1 · %2/min").arg(rate->countryName, DialerRules::money(rate->sellRatePerMin, 3));
    // The minutes are added only while the wallet holds money; at zero or below the hint ends
    // after the price, as in "$0.025/min".
    if (billing->walletBalance() > 0)
        text += QStringLiteral(" · about %1 min left").arg(DialerRules::count(billing->estimatedMinutesForRate(rate->sellRatePerMin)));
    return text;
}

int DialerTabState::missedBadge() const
{
    const QuorvexController* c = controller();
    return c ? c->call()->missedCallBadge() : 0;
}

int DialerTabState::unreadMessages() const
{
    const QuorvexController* c = controller();
    return c ? c->unreadMessagesCount() : 0;
}

QString DialerTabState::relayNotice() const
{
    const QuorvexController* c = controller();
    return c ? c->turnRelayNotice().value_or(QString()) : QString();
}

bool DialerTabState::powerDialShown() const
{
    const QuorvexController* c = controller();
    return c && c->currentPowerDialTarget().has_value();
}

QString DialerTabState::powerDialTitle() const
{
    const QuorvexController* c = controller();
    if (!c || !c->currentPowerDialTarget())
        return {};
    // The index counts from zero: index 2 of 10 targets reads "Power Dialer 3/10".
    return QStringLiteral("Power Dialer %1/%2").arg(c->powerDialIndex() + 1).arg(c->powerDialTargets().size());
}

QString DialerTabState::powerDialLead() const
{
    const QuorvexController* c = controller();
    if (!c)
        return {};
    const auto target = c->currentPowerDialTarget();
    return target ? QStringLiteral("%1 (%2)").arg(target->name, target->number) : QString();
}

// --- line actions ---------------------------------------------------------------------

void DialerTabState::reconnect()
{
    if (QuorvexController* c = controller())
        c->reconnectSip();
}

void DialerTabState::enableTurnRelay()
{
    // The notice is sent from the second callback, not straight after the request is made.
    m_enableRelay.run([](QuorvexController& c) { return c.enableRecommendedTurnRelay(); },
                      [this]() { Q_EMIT noticeRequested(QStringLiteral("TURN Relay Mode enabled for resilient call media.")); });
}

void DialerTabState::dismissRelayNotice()
{
    if (QuorvexController* c = controller())
        c->dismissTurnRelayNotice();
}

void DialerTabState::dialPowerTarget()
{
    if (QuorvexController* c = controller())
        c->dialCurrentPowerTarget();
}

void DialerTabState::skipPowerTarget()
{
    if (QuorvexController* c = controller())
        c->advancePowerDialer();
}

void DialerTabState::stopPowerDialer()
{
    if (QuorvexController* c = controller())
        c->stopPowerDialer();
}

void DialerTabState::powerDialContacts()
{
    QuorvexController* c = controller();
    if (!c)
        return;
    QList<PowerDialEntry> entries;
    entries.reserve(m_listedContacts.size());
    // Only the contacts left by the current query are queued, so narrowing the search narrows the
    // run. A contact without a name goes by its phone number.
    for (const CrmContactItem& item : std::as_const(m_listedContacts))
        entries.append(PowerDialEntry{item.displayName.isEmpty() ? item.phone : item.displayName, item.phone});
    c->startPowerDialer(entries);
}

// Calls a given number directly; the typed number and its preset label stay as they are.
void DialerTabState::callNumber(const QString& number, const QVariant& label)
{
    if (QuorvexController* c = controller())
        c->startOutboundCall(number, CallRowRules::callLabel(label));
}

// --- extension switcher ---------------------------------------------------------------

QList<PbxExtension> DialerTabState::switchableExtensions(const QList<PbxExtension>& extensions,
                                                        const QString& ownExtension)
{
    QList<PbxExtension> out;
    // The own extension is kept even without a password, the others only with one. With own "101",
    // and a password on "102" but not on "103", the list is "101" and "102".
    for (const PbxExtension& extension : extensions)
        if ((!ownExtension.isEmpty() && extension.extensionNumber == ownExtension) || !extension.sipPassword.isEmpty())
            out.append(extension);
    return out;
}

QString DialerTabState::registeredExtension() const
{
    return controller() ? controller()->registeredExtension() : QString();
}

void DialerTabState::openExtensionSwitcher()
{
    if (QuorvexController* c = controller()) {
        // The own extension is the signed-in user's, which need not be the registered one. With no
        // user it is empty and matches nothing.
        const QString own = c->user() ? c->user()->extensionNumber : QString();
        // The rows are taken at opening and not refilled here; choosing one goes through
        // chooseExtension().
        m_switcher.setRecords(switchableExtensions(c->admin()->extensions(), own));
    }
}

void DialerTabState::chooseExtension(const QString& extension)
{
    if (QuorvexController* c = controller())
        c->setRegisteredExtension(extension);
}

// The unnamed number is not read; the status depends on the extension alone.
QString DialerTabState::switcherStatus(const QString& extension, int) const
{
    const QuorvexController* c = controller();
    return c ? c->blfStatusForExtension(extension) : QString();
}

// --- add-contact dialog -----------------------------------------------------------------

void DialerTabState::contactDialogOpened()
{
    // An answer for an earlier dialog has nothing to show in this one.
    m_saveContact.drop();
    m_contactDialogOpen = true;
    m_contactError.clear();
    Q_EMIT changed();
}

void DialerTabState::contactDialogClosed()
{
    // An answer still on its way must not put its error into a closed dialog or report it
    // finished.
    m_saveContact.drop();
    m_contactDialogOpen = false;
    m_contactError.clear();
    Q_EMIT changed();
}

void DialerTabState::saveContact(const QVariantMap& fields)
{
    // One save at a time: a second press while the first is running is ignored, as is a call with
    // the dialog closed.
    if (!m_contactDialogOpen || contactSaving())
        return;
    // A key missing from the map gives an empty text, so optional fields may be left out.
    const auto field = [&fields](const char* name) { return fields.value(QString::fromLatin1(name)).toString(); };
    CrmContactDraft draft;
    draft.contactName = field("name");
    draft.phone = field("phone");
    draft.secondaryPhone = field("secondaryPhone");
    draft.email = field("email");
    draft.company = field("company");
    draft.jobTitle = field("title");
    draft.address = field("address");
    draft.city = field("city");
    draft.tier = field("tier");
    // Trimmed for the test only, so that blanks do not pass as a name or number; the draft keeps
    // the text as typed.
    if (draft.phone.trimmed().isEmpty() || draft.contactName.trimmed().isEmpty()) {
        m_contactError = QStringLiteral("Name and Phone number are required.");
        Q_EMIT changed();
        return;
    }
    m_contactError.clear();
    // The draft is copied into the request, so it does not depend on this function's local
    // variables staying alive.
    m_saveContact.run([area = billing(), draft] { return area->saveCrmContact(draft); },
                      [this](const std::optional<QString>& error) {
                          // A returned text means the save failed: it becomes the dialog's error
                          // and the finish signal is not sent.
                          if (error) {
                              m_contactError = *error;
                              return;
                          }
                          // The open flag is not cleared here; contactDialogClosed() does that.
                          Q_EMIT contactDialogFinished();
                      });
}

} // namespace quorvex
