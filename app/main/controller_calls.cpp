/*
 * Looks up a method by name and parameter count in the object's meta object, converts the argument
 * to its parameter type and invokes it directly, in the caller's thread. The order of the names
 * decides: an earlier name wins wherever its method is declared.
 */
#include "main/controller_calls.h"

#include <QMetaMethod>
#include <QUrl>

namespace quorvex {

namespace {

bool invokeOne(QObject* target, const QMetaMethod& method, const QVariant& argument)
{
    if (method.parameterCount() == 0)
        return method.invoke(target, Qt::DirectConnection);
    const QMetaType type = method.parameterMetaType(0);
    QVariant value = argument;
    // A URL is built from the text here, apart from the general conversion below, which can fail:
    // "abc" for an int parameter returns false and nothing is called.
    if (type == QMetaType::fromType<QUrl>())
        value = QUrl(argument.toString());
    else if (type != QMetaType::fromType<QVariant>() && !value.convert(type))
        return false;
    // The generic argument form carries any registered type.
    if (type == QMetaType::fromType<QVariant>())
        return method.invoke(target, Qt::DirectConnection, Q_ARG(QVariant, value));
    // The pointer leads into the local value, which outlives the call because a direct invocation
    // returns only when the method has finished.
    return method.invoke(target, Qt::DirectConnection, QGenericArgument(type.name(), value.constData()));
}

} // namespace

bool callController(QObject* controller, std::initializer_list<const char*> names, const QVariant& argument)
{
    if (!controller)
        return false;
    const QMetaObject* meta = controller->metaObject();
    const int wanted = argument.isValid() ? 1 : 0;
    for (const char* name : names) {
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.name() != name || method.parameterCount() != wanted)
                continue;
            if (method.methodType() != QMetaMethod::Method && method.methodType() != QMetaMethod::Slot)
                continue;
            // A failed conversion or call is not final: the search goes on with further overloads,
            // then with the next name.
            if (invokeOne(controller, method, argument))
                return true;
        }
    }
    return false;
}

} // namespace quorvex
