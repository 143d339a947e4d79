// The staff chat's records and rules without state: lenient reading, times and the older
// messages' cursor, titles and subtitles, the picker, receipts, typing lines, the send's
// id, and outside text isolated inside our sentences.

#include "screens/team/team_chat_rules.h"
#include "support/test_main.h"

#include <QTest>
#include <QTextLayout>
#include <QTimeZone>

using namespace quorvex;

namespace {

// Text that does not parse comes back as a default Json instead of failing here, so a mistyped
// literal in a test shows up only as a record that lacks the expected values.
Json parsedChat(const char* text)
{
    const std::optional<Json> value = json::parse(QByteArray(text));
    return value ? *value : Json();
}

// QDateTime keeps no more than milliseconds, so only its whole seconds are used and the
// microseconds are added as a plain number: seconds * 1000000 + micros. The expected values
// therefore do not pass through the parser under test.
qint64 utcMicros(int y, int mo, int d, int h, int mi, int s, int micros)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toSecsSinceEpoch() * 1000000 + micros;
}

// Ids and names are read as UTF-8, so a test may use a name in any script; presence and extension
// are plain Latin-1 words. Leaving out the extension gives a person without a number.
TeamChatPerson person(const char* id, const char* name, const char* presence, const char* extension = "")
{
    TeamChatPerson p;
    p.id = QString::fromUtf8(id);
    p.name = QString::fromUtf8(name);
    p.presence = QString::fromLatin1(presence);
    p.extension = QString::fromLatin1(extension);
    return p;
}

// Builds only the fields the rules look at. A null sender leaves senderId unset, which is not the
// same as an empty id, and std::nullopt stands for a message whose time is unknown. Body and
// sender name stay empty unless a test sets them.
TeamChatMessage ruleMessage(const char* id, const char* sender, std::optional<qint64> at, const char* kind = "user", bool deleted = false)
{
    TeamChatMessage m;
    m.id = QString::fromLatin1(id);
    m.key = m.id;
    // Without this check a null sender would become a set but empty senderId, and the cases about
    // messages without a sender would no longer test that.
    if (sender)
        m.senderId = QString::fromLatin1(sender);
    m.createdAt = at;
    m.kind = QString::fromLatin1(kind);
    m.deleted = deleted;
    return m;
}

// The signed-in user in these tests: members, readers and senders with this id count as the user's
// own.
const QString kMe = QStringLiteral("usr_me");

} // namespace

// Qt Test runs a slot once for each row that its "_data" twin adds. QFETCH and QTEST look a column
// up by name and exact type, so a column's type and the variable or value compared with it have to
// change together. The slots share no members, so they can run in any order.
class TestTeamChatRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- records ----

    void readsAPerson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("presence");
        QTest::newRow("whole") << QByteArray(R"({"id": "u1", "name": "Priya", "extension_number": "1008", "presence": "dnd"})")
                               << "u1" << "Priya" << "1008" << "dnd";
        // A missing id is read as the text "null", not as an empty string, while name, extension
        // and presence have defaults of their own.
        QTest::newRow("defaults") << QByteArray("{}") << "null" << "Colleague" << "" << "offline";
        // A number where text is expected is turned into its digits, so the id 7 matches "7"
        // elsewhere.
        QTest::newRow("numbers as text") << QByteArray(R"({"id": 7, "extension_number": 1008, "presence": "away"})")
                                         << "7" << "Colleague" << "1008" << "away";
    }
    void readsAPerson()
    {
        QFETCH(QByteArray, json);
        const TeamChatPerson p = TeamChatPerson::fromJson(parsedChat(json.constData()));
        QTEST(p.id, "id");
        QTEST(p.name, "name");
        QTEST(p.extension, "extension");
        QTEST(p.presence, "presence");
    }

    void readsARoom_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<int>("members");
        // The 3 among the members is not an object and is skipped, which leaves two of the three
        // entries.
        QTest::newRow("number") << QByteArray(R"({"id": "r", "kind": "group", "name": "Desk", "unread": 7, "muted": true, "last_message_at": "2026-07-03T09:05:00Z", "members": [{"id": "a"}, 3, {"id": "b"}]})")
                                << 7 << true << true << true << 2;
        // A count may come as text, so "7" gives 7, but a flag may not: "true" in quotes leaves
        // the room unmuted. A null name and a time that does not parse both stay unset.
        QTest::newRow("text") << QByteArray(R"({"unread": "7", "muted": "true", "name": null, "last_message_at": "soon"})")
                              << 7 << false << false << false << 0;
        // Each wrong type falls back on its own without spoiling the rest: unreadable text counts
        // as 0, the number 1 is not true, and members that are not an array give an empty list.
        QTest::newRow("unreadable") << QByteArray(R"({"unread": "x", "muted": 1, "members": "a"})") << 0 << false << false << false << 0;
        QTest::newRow("absent") << QByteArray("{}") << 0 << false << false << false << 0;
    }
    void readsARoom()
    {
        QFETCH(QByteArray, json);
        const TeamChatRoom r = TeamChatRoom::fromJson(parsedChat(json.constData()));
        QTEST(r.unread, "unread");
        QTEST(r.muted, "muted");
        QTEST(r.name.has_value(), "named");
        QTEST(r.lastMessageAt.has_value(), "timed");
        // The cast is needed because QTEST takes the column's type from the value it is given, and
        // size() returns qsizetype while the column holds int.
        QTEST(int(r.members.size()), "members");
    }

    void readsAMessage()
    {
        const TeamChatMessage m = TeamChatMessage::fromJson(parsedChat(
            R"({"id": 41, "room_id": "r1", "sender_id": "u1", "sender_name": "Priya", "body": "Hi", "deleted": "yes", "created_at": "2026-07-03T09:05:00.123456Z", "edited_at": "2026-07-03T09:06:00Z", "attachments": [{"filename": "x.png"}, "y.png", {"filename": 5}, {}], "reply_to": {"sender_name": "Sam", "preview": "Hello", "deleted": true}})"));
        QCOMPARE(m.id, QStringLiteral("41"));
        QCOMPARE(m.roomId, QStringLiteral("r1"));
        QCOMPARE(m.senderId, std::optional<QString>(QStringLiteral("u1")));
        QCOMPARE(m.kind, QStringLiteral("user"));
        // Only a JSON true marks a message as deleted; the text "yes" does not.
        QVERIFY(!m.deleted);
        // An edit is known from edited_at having a value; the bare message below has a null there
        // and counts as not edited.
        QVERIFY(m.edited);
        // All six digits must survive reading, since this time later becomes the cursor for older
        // messages.
        QCOMPARE(m.createdAt, std::optional<qint64>(utcMicros(2026, 7, 3, 9, 5, 0, 123456)));
        // Four entries give three names: "y.png" is not an object and is dropped, the number 5
        // becomes "5", and the object without a filename becomes "null".
        QCOMPARE(m.attachments, QStringList({QStringLiteral("x.png"), QStringLiteral("5"), QStringLiteral("null")}));
        QCOMPARE(m.replySenderName, std::optional<QString>(QStringLiteral("Sam")));
        QCOMPARE(m.replyPreview, std::optional<QString>(QStringLiteral("Hello")));
        QVERIFY(m.replyDeleted);
        QVERIFY(m.quoted());
        QCOMPARE(m.quoteSender(), QStringLiteral("Sam"));
        // The deleted flag wins over the preview, so the "Hello" sent along with the quote is not
        // shown.
        QCOMPARE(m.quoteText(), QStringLiteral("Deleted message"));

        // A null sender stays unset, while the missing id and room id become the text "null". The
        // difference matters to rules that compare the sender with the signed-in user.
        const TeamChatMessage bare = TeamChatMessage::fromJson(parsedChat(R"({"sender_id": null, "edited_at": null, "reply_to": null})"));
        QCOMPARE(bare.id, QStringLiteral("null"));
        QCOMPARE(bare.roomId, QStringLiteral("null"));
        QVERIFY(!bare.senderId);
        QVERIFY(!bare.edited);
        QVERIFY(!bare.createdAt);
        QVERIFY(!bare.replySenderName && !bare.replyPreview && !bare.replyDeleted);
        QVERIFY(!bare.quoted());
        // A quote without a sender names "Someone"; one without a preview shows no line.
        const TeamChatMessage unnamed = TeamChatMessage::fromJson(parsedChat(R"({"reply_to": {"sender_name": null}})"));
        // The reply object alone makes no quote: with a null sender and no preview there is
        // nothing to show.
        QVERIFY(!unnamed.quoted());
        const TeamChatMessage anonymous = TeamChatMessage::fromJson(parsedChat(R"({"reply_to": {"preview": "Hi"}})"));
        // A preview is enough for a quote, even when its sender is missing.
        QVERIFY(anonymous.quoted());
        QCOMPARE(anonymous.quoteSender(), QStringLiteral("Someone"));
        QCOMPARE(anonymous.quoteText(), QStringLiteral("Hi"));
        // A reply that is not an object is no reply.
        QVERIFY(!TeamChatMessage::fromJson(parsedChat(R"({"reply_to": 5})")).replySenderName);
    }

    void readsReads()
    {
        const TeamChatReads reads = team_chat::readsFrom(parsedChat(
            R"([{"user_id": "a", "last_read_at": "2026-07-03T09:00:00Z"}, {"user_id": "b", "last_read_at": "never"}, 4, {"user_id": "a", "last_read_at": "2026-07-03T10:00:00Z"}, {"last_read_at": "2026-07-03T08:00:00Z"}])"));
        // Five entries leave two keys: "b" has no readable time, 4 is not an object, the two
        // entries for "a" share one key, and the entry without a user id is kept under "null".
        QCOMPARE(reads.size(), 2);
        QCOMPARE(reads.value(QStringLiteral("a")), utcMicros(2026, 7, 3, 10, 0, 0, 0)); // the later entry wins
        QVERIFY(reads.contains(QStringLiteral("null")));
    }

    void parsesTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The invalid rows carry 0 only to fill the column; the test compares it for valid rows
        // alone.
        QTest::addColumn<qint64>("micros");
        QTest::newRow("UTC") << "2026-07-03T09:05:00Z" << true << utcMicros(2026, 7, 3, 9, 5, 0, 0);
        QTest::newRow("milliseconds") << "2026-07-03T09:05:00.120Z" << true << utcMicros(2026, 7, 3, 9, 5, 0, 120000);
        QTest::newRow("microseconds") << "2026-07-03T09:05:00.000007Z" << true << utcMicros(2026, 7, 3, 9, 5, 0, 7);
        // Digits after the sixth are cut, not rounded: .123456789 gives 123456, where rounding
        // would give 123457.
        QTest::newRow("nanoseconds cut") << "2026-07-03T09:05:00.123456789Z" << true << utcMicros(2026, 7, 3, 9, 5, 0, 123456);
        // The offset is taken off to reach UTC: 11:05 at +02:00 is 09:05Z. In the next row 04:05
        // at -0500 gives the same moment.
        QTest::newRow("offset") << "2026-07-03T11:05:00+02:00" << true << utcMicros(2026, 7, 3, 9, 5, 0, 0);
        QTest::newRow("offset without colon") << "2026-07-03T04:05:00-0500" << true << utcMicros(2026, 7, 3, 9, 5, 0, 0);
        QTest::newRow("space") << "2026-07-03 09:05:00Z" << true << utcMicros(2026, 7, 3, 9, 5, 0, 0);
        QTest::newRow("no time") << "not a time" << false << qint64(0);
        // The shape is right but the date does not exist, so it must be refused and not rolled
        // over into the next year.
        QTest::newRow("month 13") << "2026-13-03T09:05:00Z" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
    }
    void parsesTimes()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<qint64> at = chat_time::parse(text);
        // Checked before the value is read: QCOMPARE leaves the slot on a mismatch, so the
        // dereference below is reached only when there is a value.
        QCOMPARE(at.has_value(), valid);
        if (valid)
            QTEST(*at, "micros");
    }
    // The expected time is built in the machine's own zone, so the test holds wherever it runs.
    void aTimeWithoutOffsetIsLocal()
    {
        const QDateTime local(QDate(2026, 7, 3), QTime(9, 5), Qt::LocalTime);
        QCOMPARE(chat_time::parse(QStringLiteral("2026-07-03T09:05:00")), std::optional<qint64>(local.toMSecsSinceEpoch() * 1000));
        // Going back to a QDateTime drops what is below a millisecond, so the extra 999
        // microseconds must not move the result.
        QCOMPARE(chat_time::toLocal(local.toMSecsSinceEpoch() * 1000 + 999), local);
    }

    // The cursor goes back in UTC with "Z", milliseconds always and microseconds when the
    // time has them, encoded as a query value.
    void olderCursor_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        // A whole second still gets its three zeros. In the query each colon becomes %3A, while
        // the dot and the "Z" stay as they are.
        QTest::newRow("whole second") << utcMicros(2026, 7, 3, 9, 5, 0, 0) << "2026-07-03T09:05:00.000Z"
                                      << "?before=2026-07-03T09%3A05%3A00.000Z";
        QTest::newRow("milliseconds") << utcMicros(2026, 7, 3, 9, 5, 0, 120000) << "2026-07-03T09:05:00.120Z"
                                      << "?before=2026-07-03T09%3A05%3A00.120Z";
        QTest::newRow("microseconds") << utcMicros(2026, 7, 3, 9, 5, 0, 123456) << "2026-07-03T09:05:00.123456Z"
                                      << "?before=2026-07-03T09%3A05%3A00.123456Z";
        // A single microsecond needs its leading zeros: .000001, since .1 would be a tenth of a
        // second and ask for a different page.
        QTest::newRow("a microsecond") << utcMicros(2026, 7, 3, 9, 5, 0, 1) << "2026-07-03T09:05:00.000001Z"
                                       << "?before=2026-07-03T09%3A05%3A00.000001Z";
    }
    void olderCursor()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, text);
        QFETCH(QString, query);
        // The list runs from oldest to newest, and the second message is five microseconds later,
        // so a cursor taken from the wrong end would differ in the text.
        const QList<TeamChatMessage> messages{ruleMessage("m1", "a", micros), ruleMessage("m2", "b", micros + 5)};
        QCOMPARE(TeamChatRules::olderCursor(messages), std::optional<QString>(text));
        QCOMPARE(TeamChatRules::messagesPath(QStringLiteral("r1"), text), QStringLiteral("/api/team/rooms/r1/messages") + query);
    }
    // The oldest message without a time gives no cursor: "?before=" with nothing would ask
    // for the newest page again.
    void noCursorWithoutATime()
    {
        // The second message has a time, but it must not stand in for the first: paging from it
        // would return messages that are already loaded.
        QVERIFY(!TeamChatRules::olderCursor({ruleMessage("m1", "a", std::nullopt), ruleMessage("m2", "b", 5)}));
        QVERIFY(!TeamChatRules::olderCursor({}));
    }
    void idsGoIntoPathsAsOneSegment()
    {
        // The slashes and the question mark are encoded, so the id can neither climb to another
        // path nor start a query. Without a cursor the path carries no "?before=" at all.
        QCOMPARE(TeamChatRules::messagesPath(QStringLiteral("a/../b?x")), QStringLiteral("/api/team/rooms/a%2F..%2Fb%3Fx/messages"));
        // Only the id is encoded; the suffix is added as it is, so its slash still separates
        // segments.
        QCOMPARE(TeamChatRules::roomPath(QStringLiteral("r 1"), QStringLiteral("/read")), QStringLiteral("/api/team/rooms/r%201/read"));
    }

    // ---- views ----

    void presence_data()
    {
        QTest::addColumn<QString>("presence");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("dot");
        QTest::addColumn<int>("rank");
        QTest::newRow("online") << "online" << "online" << QColor("#22C55E") << 0;
        // A call has its own word and colour but no rank of its own: it sorts with offline, after
        // do not disturb.
        QTest::newRow("on a call") << "on_call" << "on a call" << QColor("#F59E0B") << 2;
        QTest::newRow("do not disturb") << "dnd" << "do not disturb" << QColor("#EF4444") << 1;
        QTest::newRow("offline") << "offline" << "offline" << QColor("#94A3B8") << 2;
        // The words are matched with their case, so "Online" is unknown and is treated as offline
        // in label, colour and rank.
        QTest::newRow("unknown word") << "Online" << "offline" << QColor("#94A3B8") << 2;
    }
    void presence()
    {
        QFETCH(QString, presence);
        QTEST(TeamChatRules::presenceLabel(presence), "label");
        QTEST(TeamChatRules::dotColor(presence), "dot");
        QTEST(TeamChatRules::presenceRank(presence), "rank");
    }

    void timeText_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << QDateTime(QDate(2026, 7, 10), QTime(9, 5), Qt::LocalTime) << "09:05";
        QTest::newRow("midnight today") << QDateTime(QDate(2026, 7, 10), QTime(0, 0), Qt::LocalTime) << "00:00";
        // Day and month come without leading zeros, day first, while the hour keeps its two
        // digits.
        QTest::newRow("another day") << QDateTime(QDate(2026, 7, 3), QTime(9, 5), Qt::LocalTime) << "3/7 09:05";
        // "Today" compares the whole date: the same day and month a year earlier still shows its
        // date. The year itself is not shown.
        QTest::newRow("another year, same day") << QDateTime(QDate(2025, 7, 10), QTime(23, 59), Qt::LocalTime) << "10/7 23:59";
        // An invalid QDateTime gives no text, which covers messages without a time.
        QTest::newRow("none") << QDateTime() << "";
    }
    void timeText()
    {
        QFETCH(QDateTime, at);
        // The current time is passed in and fixed here, so the rows do not depend on the day the
        // test runs.
        const QDateTime now(QDate(2026, 7, 10), QTime(18, 0), Qt::LocalTime);
        QTEST(TeamChatRules::timeText(at, now), "text");
    }

    void roomTitles()
    {
        TeamChatRoom group;
        group.kind = QStringLiteral("group");
        group.members = {person("usr_me", "Me", "online"), person("a", "Priya", "online"), person("b", "Tom", "dnd")};
        // A group without a name is not named after its members, even though it has two others.
        QCOMPARE(TeamChatRules::title(group, kMe), QStringLiteral("Group"));
        group.name = QStringLiteral("Front desk");
        QCOMPARE(TeamChatRules::title(group, kMe), QStringLiteral("Front desk"));
        QVERIFY(!TeamChatRules::other(group, kMe));
        QCOMPARE(TeamChatRules::otherPresence(group, kMe), QString());
        // The user counts among both the members and those online, and do not disturb is not
        // online: three members, with the user and Priya online.
        QCOMPARE(TeamChatRules::roomSubtitle(group, kMe), QStringLiteral("3 members · 2 online"));

        TeamChatRoom direct;
        direct.kind = QStringLiteral("dm");
        direct.members = {person("usr_me", "Me", "online"), person("a", "Priya", "on_call", "1008")};
        QCOMPARE(TeamChatRules::title(direct, kMe), QStringLiteral("Priya"));
        QCOMPARE(TeamChatRules::otherPresence(direct, kMe), QStringLiteral("on_call"));
        QCOMPARE(TeamChatRules::roomSubtitle(direct, kMe), QStringLiteral("Ext 1008 · on a call"));
        // Without an extension, only the presence word.
        direct.members[1].extension.clear();
        QCOMPARE(TeamChatRules::roomSubtitle(direct, kMe), QStringLiteral("on a call"));

        // Only the user in it: no one to name, call or show a dot for.
        TeamChatRoom alone;
        alone.kind = QStringLiteral("dm");
        alone.members = {person("usr_me", "Me", "online")};
        QCOMPARE(TeamChatRules::title(alone, kMe), QStringLiteral("Direct message"));
        QVERIFY(!TeamChatRules::other(alone, kMe));
        QCOMPARE(TeamChatRules::otherPresence(alone, kMe), QString());
        QCOMPARE(TeamChatRules::roomSubtitle(alone, kMe), QStringLiteral("1 members · 1 online"));

        // A room of another kind is named after its other member, but has no "other".
        TeamChatRoom odd;
        odd.kind = QStringLiteral("null");
        odd.members = {person("a", "Priya", "online")};
        // The title can therefore not be used to tell whether a room is direct; the absent "other"
        // below shows that this depends on the kind.
        QCOMPARE(TeamChatRules::title(odd, kMe), QStringLiteral("Priya"));
        QVERIFY(!TeamChatRules::other(odd, kMe));
    }

    void badgesAndLetters()
    {
        QCOMPARE(TeamChatRules::badgeText(1), QStringLiteral("1"));
        QCOMPARE(TeamChatRules::badgeText(99), QStringLiteral("99"));
        // From 100 on the badge stops counting, so its text never grows beyond three characters.
        QCOMPARE(TeamChatRules::badgeText(100), QStringLiteral("99+"));
        QCOMPARE(TeamChatRules::avatarLetter(QStringLiteral("priya")), QStringLiteral("P"));
        QCOMPARE(TeamChatRules::avatarLetter(QString()), QStringLiteral("?"));
        // An Arabic name's own first letter (lam, which in its lone form looks much like a
        // Latin J), also behind a direction mark or blanks.
        QCOMPARE(TeamChatRules::avatarLetter(QStringLiteral("ليلى حداد")), QStringLiteral("ل"));
        QCOMPARE(TeamChatRules::avatarLetter(QStringLiteral("\u200F ليلى حداد")), QStringLiteral("ل"));
        QCOMPARE(TeamChatRules::avatarLetter(QStringLiteral("\u200F")), QStringLiteral("?"));
        // This symbol takes two UTF-16 units; taking just the first QChar would leave half a pair
        // that cannot be drawn.
        QCOMPARE(TeamChatRules::avatarLetter(QStringLiteral("\U0001F600 Joy")), QStringLiteral("\U0001F600"));
        // The user is added to the number chosen: two colleagues make a group of three, and none
        // chosen still counts one.
        QCOMPARE(TeamChatRules::createGroupLabel(2), QStringLiteral("Create group (3)"));
        QCOMPARE(TeamChatRules::createGroupLabel(0), QStringLiteral("Create group (1)"));
        QCOMPARE(TeamChatRules::personSubtitle(person("a", "Priya", "online", "1008")), QStringLiteral("Ext 1008 · online"));
        // Without an extension the subtitle has no leading separator, and the unknown word "gone"
        // reads as offline.
        QCOMPARE(TeamChatRules::personSubtitle(person("a", "Priya", "gone")), QStringLiteral("offline"));
    }

    // Online first, then do not disturb, then everyone else (on a call with offline); names
    // without regard to case; a search in the lower-case name or the extension.
    void picker_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        // Zoe is online and comes first; amy and Pri Tan follow on do not disturb, then priya Shah
        // and Tom. Comparing names with their case would put "Pri" before "amy" and "Tom" before
        // "priya", as capitals sort before small letters.
        QTest::newRow("everyone") << "" << QStringList{"e", "d", "b", "a", "c"};
        QTest::newRow("blank") << "   " << QStringList{"e", "d", "b", "a", "c"};
        // The query is trimmed and lowered to "pri", which finds both spellings. Presence still
        // decides the order, so b on do not disturb comes before a on a call.
        QTest::newRow("capitals") << "  PRI " << QStringList{"b", "a"};
        // Part of an extension is enough: "100" is found in 1003, 1008 and 1009. Zoe has no
        // extension and drops out.
        QTest::newRow("digits") << "100" << QStringList{"d", "a", "c"};
        QTest::newRow("nobody") << "zed" << QStringList{};
    }
    void picker()
    {
        QFETCH(QString, query);
        const QList<TeamChatPerson> people{person("a", "priya Shah", "on_call", "1008"), person("b", "Pri Tan", "dnd"),
                                           person("c", "Tom", "offline", "1009"), person("d", "amy", "dnd", "1003"),
                                           person("e", "Zoe", "online")};
        QStringList ids;
        for (const TeamChatPerson& p : TeamChatRules::pick(people, query))
            ids << p.id;
        QTEST(ids, "ids");
    }

    void typingLines_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::newRow("nobody") << QStringList{} << "";
        QTest::newRow("one") << QStringList{"Priya"} << "Priya is typing…";
        // The verb changes from "is" to "are" at two names; the names are joined by commas,
        // without an "and".
        QTest::newRow("two") << QStringList{"Priya", "Tom"} << "Priya, Tom are typing…";
        QTest::newRow("three") << QStringList{"Priya", "Tom", "Lena"} << "Priya, Tom, Lena are typing…";
    }
    void typingLines()
    {
        QFETCH(QStringList, names);
        QTEST(TeamChatRules::typingText(names), "text");
    }

    void replyBanner()
    {
        TeamChatMessage mine = ruleMessage("m1", "usr_me", 5);
        TeamChatMessage theirs = ruleMessage("m2", "a", 6);
        theirs.senderName = QStringLiteral("Priya");
        theirs.body = QStringLiteral("See you");
        QCOMPARE(TeamChatRules::replyTitle(mine, kMe), QStringLiteral("Replying to yourself"));
        QCOMPARE(TeamChatRules::replyTitle(theirs, kMe), QStringLiteral("Replying to Priya"));
        QCOMPARE(TeamChatRules::replyBody(theirs), QStringLiteral("See you"));
        // This message was built without a body, and an empty body is shown as "File" so that the
        // banner is not blank.
        QCOMPARE(TeamChatRules::replyBody(mine), QStringLiteral("File"));
    }

    // ---- receipts ----

    void receiptMessage()
    {
        // Only m1 and m2 qualify: m3 is a colleague's, m4 is deleted, m5 is a system notice and m6
        // has no sender. The later ones check that the search passes over them and does not stop
        // at the end of the list.
        const QList<TeamChatMessage> messages{ruleMessage("m1", "usr_me", 1), ruleMessage("m2", "usr_me", 2), ruleMessage("m3", "a", 3),
                                              ruleMessage("m4", "usr_me", 4, "user", true), ruleMessage("m5", "usr_me", 5, "system"),
                                              ruleMessage("m6", nullptr, 6)};
        QCOMPARE(TeamChatRules::lastMineId(messages, kMe), std::optional<QString>(QStringLiteral("m2")));
        QVERIFY(!TeamChatRules::lastMineId(messages, QStringLiteral("b")));
        // Signed out: the empty id matches no message without a sender.
        QVERIFY(!TeamChatRules::lastMineId(messages, QString()));
    }

    void seenCount_data()
    {
        QTest::addColumn<QStringList>("readers");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<int>("seen");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("direct");
        // The user's message is from 100. A read at exactly 100 counts, as does 150, but 99 does
        // not, which makes two.
        QTest::newRow("two at or after, one before") << QStringList{"a", "b", "c"} << QList<qint64>{100, 150, 99} << 2 << "Seen by 2"
                                                    << "Seen";
        QTest::newRow("nobody yet") << QStringList{"a"} << QList<qint64>{50} << 0 << "Sent" << "Sent";
        QTest::newRow("no reads") << QStringList{} << QList<qint64>{} << 0 << "Sent" << "Sent";
        // The user's own read entry says nothing of the others having seen it.
        QTest::newRow("own entry") << QStringList{"usr_me"} << QList<qint64>{200} << 0 << "Sent" << "Sent";
        // The user's entry at 200 is left out although it is late enough, so only the colleague's
        // is counted.
        QTest::newRow("own entry and one other") << QStringList{"usr_me", "a"} << QList<qint64>{200, 100} << 1 << "Seen by 1"
                                                 << "Seen";
    }
    void seenCount()
    {
        QFETCH(QStringList, readers);
        QFETCH(QList<qint64>, times);
        QFETCH(int, seen);
        TeamChatReads reads;
        // Readers and times are paired by index, so a row must give both lists the same length.
        for (qsizetype i = 0; i < readers.size(); ++i)
            reads.insert(readers[i], times[i]);
        // The colleague's message at 120 is newer, but reads are measured against the user's own
        // at 100. Measured against 120, the first row would count only the read at 150.
        const QList<TeamChatMessage> messages{ruleMessage("m0", "a", 10), ruleMessage("m1", "usr_me", 100), ruleMessage("m2", "a", 120)};
        QCOMPARE(TeamChatRules::seenCount(messages, reads, kMe), seen);
        // The same count is worded by the room's kind: a group shows the number, a direct room
        // just "Seen", and zero is "Sent" in both.
        QTEST(TeamChatRules::receiptText(seen, QStringLiteral("group")), "group");
        QTEST(TeamChatRules::receiptText(seen, QStringLiteral("dm")), "direct");
    }
    void noReceiptCountWithoutATime()
    {
        TeamChatReads reads;
        reads.insert(QStringLiteral("a"), 500);
        // There is nothing to compare the read at 500 with when the message has no time, so it
        // must not count as seen.
        QCOMPARE(TeamChatRules::seenCount({ruleMessage("m1", "usr_me", std::nullopt)}, reads, kMe), 0);
        // With no message of the user's own there is nothing to have been seen, whatever the reads
        // hold.
        QCOMPARE(TeamChatRules::seenCount({ruleMessage("m1", "a", 1)}, reads, kMe), 0);
    }

    // ---- sending and typing ----

    void clientMessageId()
    {
        // The user's hash is the same on every run and machine (FNV-1a of the id's UTF-16
        // units, worked out apart from the code); another user has another one.
        QCOMPARE(TeamChatRules::clientMessageId(1783069500123456, QStringLiteral("usr_agent")),
                 QStringLiteral("1783069500123456-2675298751"));
        QCOMPARE(TeamChatRules::clientMessageId(1, QStringLiteral("usr_admin")), QStringLiteral("1-2428896777"));
        // With no units to mix in, the hash stays at the start value of 32-bit FNV-1a, so an empty
        // id still gives a well-formed message id.
        QCOMPARE(TeamChatRules::clientMessageId(7, QString()), QStringLiteral("7-2166136261"));
    }

    void typingDue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("due");
        // A last time of 0 means nothing has been sent yet; the distance to the present is so
        // large that the first keystroke is always due.
        QTest::newRow("first keystroke") << "a" << qint64(0) << qint64(1783069500000) << true;
        QTest::newRow("2499 ms later") << "ab" << qint64(10000) << qint64(12499) << false;
        // The limit itself is enough: 12500 - 10000 = 2500 is due, while the 2499 of the row above
        // is not.
        QTest::newRow("2500 ms later") << "abc" << qint64(10000) << qint64(12500) << true;
        // Enough time has passed here too, so it is the blank text alone that holds the request
        // back.
        QTest::newRow("only spaces") << "   " << qint64(0) << qint64(1783069500000) << false;
        QTest::newRow("empty") << "" << qint64(0) << qint64(1783069500000) << false;
    }
    void typingDue()
    {
        QFETCH(QString, text);
        QFETCH(qint64, last);
        QFETCH(qint64, now);
        QTEST(TeamChatRules::typingDue(text, last, now, 2500), "due");
    }

    // ---- outside text ----

    void isolate_data()
    {
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QString>("shown");
        // Text that reads left to right and has no direction marks comes back unchanged, so
        // ordinary names gain no invisible characters.
        QTest::newRow("left to right") << "Priya 1008" << "Priya 1008";
        // U+2068 opens an isolate that takes its direction from its first strong letter, and
        // U+2069 closes it, so the name cannot affect the sentence around it.
        QTest::newRow("Arabic") << "ليلى" << QStringLiteral("\u2068ليلى\u2069");
        // What is left after dropping the override reads left to right, yet it is still wrapped:
        // finding a direction control is reason enough.
        QTest::newRow("override dropped") << QStringLiteral("\u202Eevil") << QStringLiteral("\u2068evil\u2069");
        // A stray pop would close our isolate early.
        QTest::newRow("stray pop") << QStringLiteral("ab\u2069\u202Ecd\u202C") << QStringLiteral("\u2068abcd\u2069");
    }
    void isolate()
    {
        QFETCH(QString, outside);
        QTEST(TeamChatRules::isolate(outside), "shown");
    }
    // Laid out, a right-to-left name in "<name> is typing…" keeps the words after it on
    // its right, in the order they are written.
    void anOverrideInANameDoesNotReorderTheLine()
    {
        // U+202E forces everything after it to run right to left until it is ended, and this name
        // never ends it.
        const QString name = QStringLiteral("\u202EAmira");
        const QString raw = name + QStringLiteral(" is typing…");
        const QString shown = TeamChatRules::typingText({name});
        // Gives the horizontal position at which `part` starts once the text is laid out, as the
        // string's own order says nothing about the order on screen. The position is read while
        // the layout is still alive, because the line only refers to it.
        const auto xOf = [](const QString& text, const QString& part) {
            QTextLayout layout(text);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            // Wide enough for the whole sentence to stay on one line; after a wrap the positions
            // could not be compared.
            line.setLineWidth(2000);
            layout.endLayout();
            return line.cursorToX(int(text.indexOf(part)));
        };
        // Unisolated, the override turns the rest of the line around.
        QVERIFY(xOf(raw, QStringLiteral("typing")) < xOf(raw, QStringLiteral("is typing")));
        // "is typing" starts three characters before "typing" in the string, so a smaller x for it
        // means that the words run from left to right again.
        QVERIFY(xOf(shown, QStringLiteral("is typing")) < xOf(shown, QStringLiteral("typing")));
        // The name must also stay in front of the words, not only keep them in order among
        // themselves.
        QVERIFY(xOf(shown, QStringLiteral("Amira")) < xOf(shown, QStringLiteral("is typing")));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// here, after the full class definition; without it the class's meta-object would be missing at
// link time.
QUORVEX_TEST_MAIN(TestTeamChatRules)
#include "tst_team_chat_rules.moc"
