#pragma once

// What the call screens' tests ask of their host window: its openers, called by name, and
// the texts of the items a view repeats.

#include "controller/controller_fixture.h"
#include "support/qml_harness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QVariantList>

namespace quorvex::testing {

// Calls a function of the window's QML (an opener) with up to three values and hands back
// the object it returned.
inline QObject* callOpener(QQuickWindow* window, const char* function, const QVariantList& args = {})
{
    QVariant result;
    QGenericArgument a[3];
    for (int i = 0; i < int(args.size()) && i < 3; ++i)
        a[i] = Q_ARG(QVariant, args.at(i));
    QMetaObject::invokeMethod(window, function, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2]);
    return qvariant_cast<QObject*>(result);
}

// The texts of every item with this objectName, in the order of the item tree.
inline QStringList textsOf(QQuickWindow* window, const QString& name)
{
    QStringList out;
    for (QQuickItem* i : findItems(window, name))
        out << i->property("text").toString();
    return out;
}

// A call the scripted agent rings in with and the controller answers: the call in
// progress. Keep it while the test runs.
inline std::unique_ptr<FakeSipCall> answeredCall(ControllerFixture& f, const QString& number)
{
    std::unique_ptr<FakeSipCall> call = f.ringIn(QStringLiteral("call-") + number, number);
    if (!QTest::qWaitFor([&f] { return f.controller->call()->incomingCallAlert().has_value(); }, 5000))
        return nullptr;
    f.controller->answerIncomingCall(false);
    if (!QTest::qWaitFor([&f] { return f.controller->call()->activeCall().has_value(); }, 5000))
        return nullptr;
    return call;
}

} // namespace quorvex::testing
