// The rules of the messages inbox and the vendor AI studio, on tables: the channels a
// country offers and the one chosen, the titles, the contact name that goes with a new
// thread, the unread badge; the addresses the studio accepts and what a launch sends.

#include "controller/ai_state.h"
#include "screens/team/messages_rules.h"
#include "screens/team/vendor_ai_studio_sheet_state.h"
#include "support/test_main.h"

#include <QTest>

using namespace quorvex;

// Qt Test runs a slot with a matching _data slot once for each row that slot adds; titles, caps
// and provisioning run once each. The rules are called without an object, so no window, service or
// controller is needed, and no slot depends on what another left behind.
class TestInboxStudioRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The _data suffix ties this table to channels(). The column names and types must match the
    // QFETCH lines there, since QFETCH looks a column up by its name.
    void channels_data()
    {
        QTest::addColumn<bool>("sms");
        QTest::addColumn<bool>("whatsapp");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("chosen");
        // The list is compared in order, not as a set. In all four rows the chosen channel is the
        // first one offered, and "internal" stays last whatever the country allows, so there is a
        // channel to choose even with both flags false.
        QTest::newRow("both") << true << true << QStringList{"sms", "whatsapp", "internal"} << "sms";
        QTest::newRow("no SMS") << false << true << QStringList{"whatsapp", "internal"} << "whatsapp";
        QTest::newRow("no WhatsApp") << true << false << QStringList{"sms", "internal"} << "sms";
        QTest::newRow("neither") << false << false << QStringList{"internal"} << "internal";
    }
    void channels()
    {
        QFETCH(bool, sms);
        QFETCH(bool, whatsapp);
        QFETCH(QStringList, offered);
        QFETCH(QString, chosen);
        QCOMPARE(MessagesRules::channelsFor(sms, whatsapp), offered);
        QCOMPARE(MessagesRules::defaultChannel(sms, whatsapp), chosen);
    }

    void titles()
    {
        MessageThreadItem thread;
        thread.contactName = QStringLiteral("Lakeside Front Desk");
        thread.contactNumber = QStringLiteral("1005");
        thread.channel = QStringLiteral("internal");
        QCOMPARE(MessagesRules::titleFor(false, std::nullopt), QStringLiteral("SMS & WhatsApp Inbox"));
        // The header title carries the channel in upper case, "internal" giving "(INTERNAL)",
        // while threadTitle below puts the number, "(1005)", after the same name.
        QCOMPARE(MessagesRules::titleFor(false, thread), QStringLiteral("Lakeside Front Desk (INTERNAL)"));
        // Compose mode wins over an open thread.
        QCOMPARE(MessagesRules::titleFor(true, thread), QStringLiteral("New SMS / WhatsApp Message"));
        QCOMPARE(MessagesRules::threadTitle(thread), QStringLiteral("Lakeside Front Desk (1005)"));
        QCOMPARE(MessagesRules::smsDisabledNoteFor(QStringLiteral("NG")),
                 QStringLiteral("SMS disabled for NG — enable an SMS provider for this country in Platform Rules."));
    }

    void contactName_data()
    {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("initialNumber");
        QTest::addColumn<QString>("initialName");
        // An expected missing name must be written QString(): a literal "" makes an empty string
        // that is not null, and the test would then expect a name to be present.
        QTest::addColumn<QString>("sent"); // null: no name
        QTest::newRow("the number it came with") << "+15550100" << "+15550100" << "Dana Cole" << "Dana Cole";
        // The recipient is trimmed before it is compared, so " +15550100 " still counts as the
        // number the name came with.
        QTest::newRow("same number, spaces around") << " +15550100 " << "+15550100" << "Dana Cole" << "Dana Cole";
        QTest::newRow("another number") << "+15550199" << "+15550100" << "Dana Cole" << QString();
        QTest::newRow("number emptied") << "" << "+15550100" << "Dana Cole" << QString();
        QTest::newRow("no name given") << "+15550100" << "+15550100" << "" << QString();
        QTest::newRow("blank name") << "+15550100" << "+15550100" << "  " << QString();
        QTest::newRow("name without number") << "+15550100" << "" << "Dana Cole" << QString();
    }
    void contactName()
    {
        QFETCH(QString, recipient);
        QFETCH(QString, initialNumber);
        QFETCH(QString, initialName);
        QFETCH(QString, sent);
        const std::optional<QString> name = MessagesRules::contactNameFor(recipient, initialNumber, initialName);
        // A null expected value stands for an empty optional. A mismatch ends the slot here, and
        // the check below keeps the empty optional of the no-name rows from being dereferenced.
        QCOMPARE(name.has_value(), !sent.isNull());
        if (name)
            QCOMPARE(*name, sent);
    }

    void badge_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // Qt Test checks a streamed value's type against its column, so a plain int would not fit
        // the qint64 column.
        QTest::newRow("1") << qint64(1) << "1";
        QTest::newRow("999") << qint64(999) << "999";
        // The limit lies between this row and the one before: 999 is still shown as a number, 1000
        // is the first to become "999+".
        QTest::newRow("1000") << qint64(1000) << "999+";
        QTest::newRow("1200") << qint64(1200) << "999+";
    }
    void badge()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(MessagesRules::badgeText(count), text);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        // An address is optional: empty or only spaces is accepted and gives no problem text.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blank") << "   " << true;
        QTest::newRow("https") << "https://pos.example.com/api/orders" << true;
        QTest::newRow("https with spaces around") << "  https://pos.example.com/api/orders " << true;
        QTest::newRow("https upper-case scheme") << "HTTPS://pos.example.com/api/orders" << true;
        // Braces are not legal unescaped in a strict URL, so a strict parse would turn down this
        // {query} placeholder.
        QTest::newRow("query with braces") << "https://pos.example.com/api/menu?q={query}" << true;
        QTest::newRow("port") << "https://pos.example.com:8443/orders" << true;
        QTest::newRow("http") << "http://pos.example.com/api/orders" << false;
        QTest::newRow("no scheme") << "pos.example.com/api/orders" << false;
        QTest::newRow("relative") << "/api/orders" << false;
        // The scheme is right, but the third slash starts the path at once and leaves the host
        // empty.
        QTest::newRow("no host") << "https:///api/orders" << false;
        QTest::newRow("scheme only") << "https://" << false;
        QTest::newRow("other scheme") << "ftp://pos.example.com/menu" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("space inside") << "https://pos.example.com/api orders" << false;
        // A user name and password before the host are refused even though the scheme and the host
        // would pass.
        QTest::newRow("credentials") << "https://user:pw@pos.example.com/api" << false;
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(VendorAiStudioSheetState::isAcceptedAddress(address), accepted);
        // Both problem texts must be empty exactly when the address is accepted, so the three
        // functions cannot drift apart.
        QCOMPARE(VendorAiStudioSheetState::webhookProblemFor(address).isEmpty(), accepted);
        QCOMPARE(VendorAiStudioSheetState::lookupProblemFor(address).isEmpty(), accepted);
    }

    void modes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("full_ai") << "full_ai" << "Vendor AI launched in Total AI mode! Menu & API synced.";
        // The launch text has its own wording: "AI + Human Handoff" here, against the shorter "AI
        // + Human" among the mode labels.
        QTest::newRow("hybrid") << "hybrid" << "Vendor AI launched in AI + Human Handoff mode! Menu & API synced.";
        QTest::newRow("human_first") << "human_first" << "Vendor AI launched in Real Human First mode! Menu & API synced.";
    }
    void modes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, message);
        QCOMPARE(VendorAiStudioSheetState::launchMessage(mode), message);
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into more macro arguments.
        QCOMPARE(VendorAiStudioSheetState::modeLabels(), (QStringList{"Total AI", "AI + Human", "Real Human"}));
    }

    void caps()
    {
        QStringList labels;
        // Each item is a map inside a QVariant; only its "label" entry is read, and the order of
        // the items counts.
        for (const QVariant& item : VendorAiStudioSheetState::capItems())
            labels << item.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(labels, (QStringList{"5 calls", "10 calls", "25 calls", "50 calls", "100 calls"}));
    }

    // Blank names take their defaults; the menu goes as typed; the rest trimmed.
    void provisioning()
    {
        // Eight texts stand in a row before the cap, so swapping two would still compile. The
        // name, extension and key are blank here, to show which get a default.
        const VendorAiProvisioning blank = VendorAiStudioSheetState::provisioningFor(
            QStringLiteral("hotel"), QStringLiteral("  "), QStringLiteral("full_ai"), QString(), QStringLiteral(" Rooms \n"),
            QString(), QStringLiteral("   "), QString(), 25);
        QCOMPARE(blank.businessName, QStringLiteral("Our Business"));
        QCOMPARE(blank.humanExtension, QStringLiteral("1001"));
        QCOMPARE(blank.menuText, QStringLiteral(" Rooms \n"));
        // The key has no default: three spaces are trimmed to nothing. QCOMPARE treats null and
        // empty strings as equal, so either would pass.
        QCOMPARE(blank.orderWebhookKey, QString());
        QCOMPARE(blank.maxConcurrentCalls, 25);

        // Each argument has a different value, so a text that lands in the wrong one of the
        // compared fields shows up. The spaces around the name, extension, addresses and key must
        // be gone from the result.
        const VendorAiProvisioning typed = VendorAiStudioSheetState::provisioningFor(
            QStringLiteral("dental"), QStringLiteral(" Northwind Dental "), QStringLiteral("hybrid"), QStringLiteral(" 1004 "),
            QStringLiteral("Cleaning"), QStringLiteral(" https://pos.example.com/o "), QStringLiteral(" sk_live_1 "),
            QStringLiteral(" https://pos.example.com/m "), 50);
        QCOMPARE(typed.businessName, QStringLiteral("Northwind Dental"));
        QCOMPARE(typed.humanExtension, QStringLiteral("1004"));
        QCOMPARE(typed.orderWebhookUrl, QStringLiteral("https://pos.example.com/o"));
        QCOMPARE(typed.orderWebhookKey, QStringLiteral("sk_live_1"));
        QCOMPARE(typed.customDataUrl, QStringLiteral("https://pos.example.com/m"));
        QCOMPARE(typed.mode, QStringLiteral("hybrid"));
    }
};

// The class is declared in a .cpp file, so the generated .moc must be included below; without it
// the Q_OBJECT members have no definition and the link fails.
QUORVEX_TEST_MAIN(TestInboxStudioRules)
#include "tst_inbox_studio_rules.moc"
