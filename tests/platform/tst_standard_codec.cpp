// The standard binary codec and method channels: byte layouts, round trips,
// malformed input, and the answers of a channel (success, error, not implemented,
// missing plugin).

#include "platform/method_channel.h"
#include "platform/standard_codec.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QRandomGenerator>
#include <QTest>

#include <limits>

using namespace quorvex;

namespace {

// The tests pin the codec to exact bytes, then check that it reads back what it writes and refuses
// input that is cut, malformed or too deep. bytes() spells out expected messages, and
// sampleNested() supplies one value mixing many kinds, which the round trip, truncation,
// changed-byte, envelope and channel tests share. The later tests move up a layer: method calls
// and envelopes built from encoded values, then channels over two linked messengers, whose answers
// arrive through the event loop.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    // Taking int and narrowing here lets callers write bytes above 127, such as 0xff, in a braced
    // list without a narrowing error.
    for (int v : values)
        out.append(char(quint8(v)));
    return out;
}

// The map has text, integer and list keys, so keys are exercised as full values.
// nestedStructuresRoundTrip() looks up "name" and "big" in the element at index 1, so the outer
// order and those two keys must stay.
ChannelValue sampleNested()
{
    ChannelValue::Map map;
    map.append({ChannelValue("name"), ChannelValue("Zoë ☎")});
    map.append({ChannelValue(7), ChannelValue::list({ChannelValue(true), ChannelValue(), ChannelValue(2.5)})});
    map.append({ChannelValue::list({ChannelValue("k")}), ChannelValue::float64List({1.0, -0.5})});
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end.
    map.append({ChannelValue("bytes"), ChannelValue::bytes(QByteArray("\x00\x01\xff", 3))});
    map.append({ChannelValue("i32"), ChannelValue::int32List({1, -2, std::numeric_limits<qint32>::max()})});
    map.append({ChannelValue("i64"), ChannelValue::int64List({qint64(1) << 40, -1})});
    map.append({ChannelValue("f32"), ChannelValue::float32List({0.25f, -8.0f})});
    map.append({ChannelValue("big"), ChannelValue(std::numeric_limits<qint64>::min())});
    map.append({ChannelValue("inner"), ChannelValue::textMap({{"deep", ChannelValue::list({ChannelValue::textMap({{"x", 1.0}})})}})});
    return ChannelValue::list({ChannelValue("head"), ChannelValue::map(map), ChannelValue(false)});
}

} // namespace

class TestStandardCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodesTheStandardLayout_data()
    {
        QTest::addColumn<ChannelValue>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("null") << ChannelValue() << bytes({0});
        QTest::newRow("true") << ChannelValue(true) << bytes({1});
        QTest::newRow("false") << ChannelValue(false) << bytes({2});
        // Integers are little-endian: -2 is 0xfffffffe, so its lowest byte, 0xfe, comes first.
        QTest::newRow("int32") << ChannelValue(-2) << bytes({3, 0xfe, 0xff, 0xff, 0xff});
        // 2^32 does not fit in 32 bits, so it takes the eight-byte form. Its only set byte is the
        // fifth of the payload, which starts right after the tag: single integers get no padding.
        QTest::newRow("int64") << ChannelValue(qint64(1) << 32) << bytes({4, 0, 0, 0, 0, 1, 0, 0, 0});
        // The tag is at offset 0, seven zero bytes pad to offset 8, and 1.0 (0x3ff0000000000000)
        // follows with its lowest byte first, 16 bytes in all.
        QTest::newRow("double aligned to 8") << ChannelValue(1.0) << bytes({6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f});
        // The size counts UTF-8 bytes, not characters: one letter here, size 2.
        QTest::newRow("string utf8") << ChannelValue(QStringLiteral("é")) << bytes({7, 2, 0xc3, 0xa9});
        QTest::newRow("bytes") << ChannelValue::bytes(QByteArray("\x01\x02", 2)) << bytes({8, 2, 1, 2});
        // Tag and count fill offsets 0 and 1, so two padding bytes bring the first element to
        // offset 4. The padding comes after the count, once for the whole list.
        QTest::newRow("int32 list aligned to 4") << ChannelValue::int32List({1, 2}) << bytes({9, 2, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
        QTest::newRow("int64 list aligned to 8") << ChannelValue::int64List({3}) << bytes({10, 1, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0});
        QTest::newRow("float32 list") << ChannelValue::float32List({1.0f}) << bytes({14, 1, 0, 0, 0, 0, 0x80, 0x3f});
        QTest::newRow("float64 list") << ChannelValue::float64List({1.0}) << bytes({11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f});
        // The integer's four bytes start at offset 3, unaligned, unlike the elements of a typed
        // int32 list.
        QTest::newRow("list") << ChannelValue::list({ChannelValue(1), ChannelValue("a")}) << bytes({12, 2, 3, 1, 0, 0, 0, 7, 1, 'a'});
        QTest::newRow("map") << ChannelValue::textMap({{"a", ChannelValue()}}) << bytes({13, 1, 7, 1, 'a', 0});
        // Alignment counts from the start of the message, not of the value.
        QTest::newRow("double inside a list") << ChannelValue::list({ChannelValue(1.0)}) << bytes({12, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f});
    }

    void encodesTheStandardLayout()
    {
        QFETCH(ChannelValue, value);
        QFETCH(QByteArray, expected);
        // Comparing as spaced hex makes a failure show which byte differs.
        QCOMPARE(StandardMessageCodec::encode(value).toHex(' '), expected.toHex(' '));
        const auto decoded = StandardMessageCodec::decode(expected);
        QVERIFY(decoded);
        QVERIFY(*decoded == value);
    }

    // Up to 253 the size is a single byte. 254 announces a 16-bit size and 255 a 32-bit one, both
    // little-endian, so 254 itself is written as 254, 254, 0 and 65536 as 255, 0, 0, 1, 0.
    void sizesUseOneThreeOrFiveBytes_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("253") << 253 << bytes({7, 253});
        QTest::newRow("254") << 254 << bytes({7, 254, 254, 0});
        QTest::newRow("65535") << 65535 << bytes({7, 254, 0xff, 0xff});
        QTest::newRow("65536") << 65536 << bytes({7, 255, 0, 0, 1, 0});
    }

    void sizesUseOneThreeOrFiveBytes()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, header);
        // 'x' is one byte in UTF-8, so the character count is also the encoded size that the
        // header must state.
        const ChannelValue text(QString(length, u'x'));
        const QByteArray encoded = StandardMessageCodec::encode(text);
        QCOMPARE(encoded.left(header.size()).toHex(' '), header.toHex(' '));
        QCOMPARE(encoded.size(), header.size() + length);
        QVERIFY(StandardMessageCodec::decode(encoded) == text);
    }

    void smallInt64DecodesAsInt()
    {
        // The eight-byte form may carry a number that would fit in four; it must still read as a
        // plain integer.
        const auto decoded = StandardMessageCodec::decode(bytes({4, 5, 0, 0, 0, 0, 0, 0, 0}));
        QVERIFY(decoded);
        QVERIFY(decoded->isInt());
        QCOMPARE(decoded->toInt(), 5);
    }

    void nestedStructuresRoundTrip()
    {
        const ChannelValue value = sampleNested();
        const QByteArray encoded = StandardMessageCodec::encode(value);
        const auto decoded = StandardMessageCodec::decode(encoded);
        QVERIFY(decoded);
        QVERIFY(*decoded == value);
        QCOMPARE(decoded->toList().at(1).value(QStringLiteral("name")).toString(), QStringLiteral("Zoë ☎"));
        QCOMPARE(decoded->toList().at(1).value(QStringLiteral("big")).toInt(), std::numeric_limits<qint64>::min());
    }

    void everyTruncationIsRejected()
    {
        const QByteArray encoded = StandardMessageCodec::encode(sampleNested());
        // The lengths run from the empty message to one byte short of the whole. Even the last cut
        // is noticed, because it removes the closing false and leaves the outer list one element
        // short of its count.
        for (qsizetype n = 0; n < encoded.size(); ++n)
            QVERIFY2(!StandardMessageCodec::decode(encoded.left(n)), qPrintable(QString::number(n)));
    }

    void malformedInputIsRejected_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("unknown type") << bytes({15});
        QTest::newRow("type 255") << bytes({255});
        QTest::newRow("legacy large int") << bytes({5, 2, '1', '0'});
        // The first byte is a complete null, so this is refused only because a message must be
        // used up to its end.
        QTest::newRow("bytes left over") << bytes({0, 0});
        // 0xc3 opens a two-byte sequence, but 0x28 is not a continuation byte.
        QTest::newRow("bad utf-8") << bytes({7, 2, 0xc3, 0x28});
        QTest::newRow("string longer than the message") << bytes({7, 255, 0xff, 0xff, 0xff, 0xff, 'a'});
        QTest::newRow("list count beyond the message") << bytes({12, 255, 0xff, 0xff, 0xff, 0x7f, 0});
        QTest::newRow("map count beyond the message") << bytes({13, 255, 0xff, 0xff, 0xff, 0xff, 0, 0});
        // The count 0x1fffffff times 8 is 4294967288 bytes, which a signed 32-bit product would
        // turn into -8. The bound has to hold against sizes like that, not just against the count.
        QTest::newRow("int64 list beyond the message") << bytes({10, 255, 0xff, 0xff, 0xff, 0x1f, 0, 0, 0, 0, 0, 0});
        QTest::newRow("map missing a value") << bytes({13, 1, 0});
        QTest::newRow("cut size") << bytes({7, 254, 1});
        QTest::newRow("padding cut") << bytes({6, 0, 0});
        QByteArray deep;
        // Every pair opens a list holding one element, 100000 levels deep. A reader that recursed
        // without a limit could run out of stack.
        for (int i = 0; i < 100000; ++i)
            deep.append(bytes({12, 1}));
        // The innermost null completes the message, so depth is the one thing left to refuse it
        // for.
        deep.append(char(0));
        QTest::newRow("nesting beyond any sensible depth") << deep;
    }

    void malformedInputIsRejected()
    {
        QFETCH(QByteArray, input);
        QVERIFY(!StandardMessageCodec::decode(input));
        // A leading 0 marks a success envelope, so the same bad input must also be refused as an
        // envelope's payload, where its alignment is shifted by one byte.
        QVERIFY(!StandardMethodCodec::decodeEnvelope(bytes({0}) + input));
    }

    // A message with a few bytes changed is either refused or read as a value that encodes
    // and reads back the same: nothing half-read. Both happen.
    void changedBytesAreRefusedOrReadExactly()
    {
        // The fixed seed gives the same inputs on every run, so a failure can be repeated.
        QRandomGenerator random(20240611);
        const QByteArray valid = StandardMessageCodec::encode(sampleNested());
        int refused = 0;
        int read = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray input = valid;
            // One to four bytes are replaced. Positions may repeat and a new byte may equal the
            // old one, so fewer may really change.
            const int flips = 1 + int(random.bounded(4));
            for (int i = 0; i < flips; ++i)
                input[int(random.bounded(int(input.size())))] = char(random.bounded(256));
            const auto decoded = StandardMessageCodec::decode(input);
            if (!decoded) {
                ++refused;
            } else {
                ++read;
                // Compared as encodings: a changed byte may make a NaN, which equals nothing.
                const QByteArray once = StandardMessageCodec::encode(*decoded);
                const auto again = StandardMessageCodec::decode(once);
                // The second encoding is held against the first, not against the changed input:
                // what was read must be stable once written by the codec itself.
                QVERIFY2(again && StandardMessageCodec::encode(*again) == once, qPrintable(input.toHex(' ')));
            }
            // The sample starts with a list's tag, so it can read as a call only when a change
            // turns that first byte into a text's tag.
            if (const auto call = StandardMethodCodec::decodeMethodCall(input)) {
                const QByteArray once = StandardMethodCodec::encodeMethodCall(*call);
                const auto back = StandardMethodCodec::decodeMethodCall(once);
                QVERIFY2(back && StandardMethodCodec::encodeMethodCall(*back) == once, qPrintable(input.toHex(' ')));
            }
            (void)StandardMethodCodec::decodeEnvelope(input);
        }
        // Without both counts the loop could pass while exercising just one of the two outcomes.
        QVERIFY2(refused > 0 && read > 0, qPrintable(QStringLiteral("%1 refused, %2 read").arg(refused).arg(read)));
    }

    void methodCallsAndEnvelopes()
    {
        const MethodCall call{QStringLiteral("bringToFront"), ChannelValue()};
        const QByteArray encoded = StandardMethodCodec::encodeMethodCall(call);
        // A call is two values back to back with no wrapper: the name as a text of 12 bytes, then
        // the arguments, here a single null byte.
        QCOMPARE(encoded.toHex(' '), (bytes({7, 12}) + "bringToFront" + bytes({0})).toHex(' '));
        const auto decoded = StandardMethodCodec::decodeMethodCall(encoded);
        QVERIFY(decoded);
        QCOMPARE(decoded->method, QStringLiteral("bringToFront"));
        QVERIFY(decoded->arguments.isNull());
        QVERIFY(!StandardMethodCodec::decodeMethodCall(bytes({3, 1, 0, 0, 0, 0}))); // the name must be a text
        // After the arguments nothing may follow, not even a byte that would be a valid null.
        QVERIFY(!StandardMethodCodec::decodeMethodCall(encoded + bytes({0})));

        QCOMPARE(StandardMethodCodec::encodeSuccessEnvelope(ChannelValue(true)).toHex(' '), bytes({0, 1}).toHex(' '));
        // The double sits at offset 8: alignment counts the envelope's first byte.
        QCOMPARE(StandardMethodCodec::encodeSuccessEnvelope(ChannelValue(1.0)).size(), 16);
        const auto ok = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(sampleNested()));
        QVERIFY(ok && ok->success && ok->value == sampleNested());

        // An error envelope carries code, message and details in that order, and the details keep
        // their type.
        const auto error = StandardMethodCodec::decodeEnvelope(
            StandardMethodCodec::encodeErrorEnvelope(QStringLiteral("E1"), QStringLiteral("went wrong"), ChannelValue(3)));
        QVERIFY(error && !error->success);
        QCOMPARE(error->errorCode, QStringLiteral("E1"));
        QCOMPARE(error->errorMessage, QStringLiteral("went wrong"));
        QCOMPARE(error->errorDetails.toInt(), 3);

        QByteArray withTrace = StandardMethodCodec::encodeErrorEnvelope(QStringLiteral("E2"));
        // One extra value after the details is accepted in an error envelope, whereas a plain
        // message refuses leftover bytes.
        StandardMessageCodec::writeValue(withTrace, ChannelValue("trace"));
        QVERIFY(StandardMethodCodec::decodeEnvelope(withTrace));

        QVERIFY(!StandardMethodCodec::decodeEnvelope(QByteArray()));
        // The first byte must be 0 for success or 1 for error.
        QVERIFY(!StandardMethodCodec::decodeEnvelope(bytes({2, 0})));
        QVERIFY(!StandardMethodCodec::decodeEnvelope(bytes({1, 3, 1, 0, 0, 0, 0, 0}))); // code must be a text
        QVERIFY(!StandardMethodCodec::decodeEnvelope(bytes({1, 7, 1, 'E', 0})));          // details missing
    }

    void channelAnswers()
    {
        BinaryMessenger app;
        BinaryMessenger host;
        BinaryMessenger::link(app, host);
        // The channel object is a temporary that is gone after this statement, yet later calls
        // still reach the handler: it stays registered with the messenger under the channel's
        // name.
        MethodChannel(QStringLiteral("t/echo"), &host).setMethodCallHandler([](const MethodCall& call, const MethodReply& reply) {
            if (call.method == u"echo")
                reply.success(call.arguments);
            else if (call.method == u"fail")
                reply.error(QStringLiteral("BAD"), QStringLiteral("no good"), ChannelValue(42));
            else if (call.method == u"drop")
                return; // never answers
            else
                reply.notImplemented();
        });
        // Calls go out from the app end and are answered by the handler registered on the host
        // end.
        const MethodChannel channel(QStringLiteral("t/echo"), &app);

        const MethodResult echoed = QCoro::waitFor(channel.invokeMethod(QStringLiteral("echo"), sampleNested()));
        QVERIFY(echoed.ok());
        QVERIFY(echoed.value == sampleNested());

        const MethodResult failed = QCoro::waitFor(channel.invokeMethod(QStringLiteral("fail")));
        QCOMPARE(failed.status, MethodResult::Status::Error);
        QCOMPARE(failed.errorCode, QStringLiteral("BAD"));
        QCOMPARE(failed.errorMessage, QStringLiteral("no good"));
        QCOMPARE(failed.errorDetails.toInt(), 42);

        // The host has a handler for this channel, but it does not know the method. That differs
        // from the missing plugin below, where no handler is registered under the channel's name.
        const MethodResult unknown = QCoro::waitFor(channel.invokeMethod(QStringLiteral("other")));
        QCOMPARE(unknown.status, MethodResult::Status::NotImplemented);
        QVERIFY(!unknown.ok());

        // A handler that never answers must not leave the caller waiting.
        const MethodResult dropped = QCoro::waitFor(channel.invokeMethod(QStringLiteral("drop")));
        QCOMPARE(dropped.status, MethodResult::Status::NotImplemented);

        const MethodResult missing = QCoro::waitFor(MethodChannel(QStringLiteral("t/nobody"), &app).invokeMethod(QStringLiteral("echo")));
        QCOMPARE(missing.status, MethodResult::Status::MissingPlugin);
        QVERIFY(!missing.ok());
        QCOMPARE(missing.errorText(), QStringLiteral("missing plugin: No implementation found for method echo on channel t/nobody"));

        // Handlers belong to one end: the library's own handler does not answer its own calls.
        MethodChannel(QStringLiteral("t/own"), &app).setMethodCallHandler([](const MethodCall&, const MethodReply& r) { r.success(); });
        // The call travels to the host, which has no handler named t/own, although the app end has
        // one.
        const MethodResult own = QCoro::waitFor(MethodChannel(QStringLiteral("t/own"), &app).invokeMethod(QStringLiteral("x")));
        QCOMPARE(own.status, MethodResult::Status::MissingPlugin);
    }

    void undecodableCallsAndGoneMessengers()
    {
        BinaryMessenger app;
        BinaryMessenger host;
        BinaryMessenger::link(app, host);
        bool handled = false;
        MethodChannel(QStringLiteral("t/c"), &host).setMethodCallHandler([&](const MethodCall&, const MethodReply& r) {
            handled = true;
            r.success();
        });
        std::optional<QByteArray> answer;
        bool answered = false;
        // The bytes announce a list of nine elements and then stop, so they cannot be read as a
        // call. The handler must stay untouched while the sender still gets an error envelope.
        app.send(QStringLiteral("t/c"), bytes({12, 9}), [&](std::optional<QByteArray> a) {
            answer = a;
            answered = true;
        });
        QTRY_VERIFY(answered);
        QVERIFY(!handled);
        // If no answer came, the empty array stands in, which decodeEnvelope() refuses, so the
        // next check fails instead of reading an absent value.
        const auto envelope = StandardMethodCodec::decodeEnvelope(answer.value_or(QByteArray()));
        QVERIFY(envelope && !envelope->success);

        // The peer goes away before the message is delivered: the sender still hears back.
        auto* gone = new BinaryMessenger;
        BinaryMessenger sender;
        BinaryMessenger::link(sender, *gone);
        MethodChannel(QStringLiteral("t/c"), gone).setMethodCallHandler([](const MethodCall&, const MethodReply& r) { r.success(); });
        bool heard = false;
        // Starting with a value means the final check passes only if the callback itself delivered
        // an empty answer.
        std::optional<QByteArray> lastAnswer = QByteArray("x");
        sender.send(QStringLiteral("t/c"), StandardMethodCodec::encodeMethodCall({QStringLiteral("m"), {}}),
                    [&](std::optional<QByteArray> a) {
                        heard = true;
                        lastAnswer = a;
                    });
        // Deleting right after send() relies on delivery waiting for the event loop, which first
        // runs in the QTRY_VERIFY below.
        delete gone;
        QTRY_VERIFY(heard);
        QVERIFY(!lastAnswer);
    }

    void textForms_data()
    {
        QTest::addColumn<ChannelValue>("value");
        QTest::addColumn<QString>("text");
        // A null on its own gives empty text, but inside a list it is written out as null, as the
        // list row shows.
        QTest::newRow("null") << ChannelValue() << QString();
        QTest::newRow("bool") << ChannelValue(true) << QStringLiteral("true");
        QTest::newRow("int") << ChannelValue(42) << QStringLiteral("42");
        // The trailing ".0" keeps a whole double distinct from an integer.
        QTest::newRow("whole double") << ChannelValue(2.0) << QStringLiteral("2.0");
        QTest::newRow("double") << ChannelValue(1.5) << QStringLiteral("1.5");
        // Text is given without quotes and with its spaces kept, also inside a map, as in {k: v}.
        QTest::newRow("string") << ChannelValue(" a ") << QStringLiteral(" a ");
        QTest::newRow("list") << ChannelValue::list({ChannelValue(1), ChannelValue()}) << QStringLiteral("[1, null]");
        QTest::newRow("map") << ChannelValue::textMap({{"k", ChannelValue("v")}}) << QStringLiteral("{k: v}");
    }

    void textForms()
    {
        QFETCH(ChannelValue, value);
        QFETCH(QString, text);
        QCOMPARE(value.textForm(), text);
    }
};

QUORVEX_TEST_MAIN(TestStandardCodec)
#include "tst_standard_codec.moc"
