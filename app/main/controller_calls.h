#pragma once

// Calls an operation of the workspace controller by name from the entry and the root,
// converting one text argument to what the operation takes (text, URL or any value).

#include <QObject>
#include <QVariant>

#include <initializer_list>

namespace quorvex {

// Invokes the first of `names` that the object has with no parameters (when `argument` is
// invalid) or with one; false when none could be called.
bool callController(QObject* controller, std::initializer_list<const char*> names, const QVariant& argument = {});

} // namespace quorvex
