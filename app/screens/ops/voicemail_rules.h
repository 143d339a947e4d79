#pragma once

// The voicemail page's rules (fixed, no state): which messages the "New" filter shows, a
// message's title and subtitle, the clock texts of the playback row, the chip's label and
// the empty state's texts. Table-tested without a window.

#include "models/comms_models.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace quorvex {

class VoicemailRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The messages in the controller's order; with `onlyNew` the unheard ones and, of the
    // heard ones, only the opened one (it stays in view while open).
    static QList<VoicemailItem> shownMessages(const QList<VoicemailItem>& all, bool onlyNew, const QString& openedId);
    // The caller has a name of its own: not empty and not the number.
    Q_INVOKABLE static bool hasOwnName(const quorvex::VoicemailItem& message);
    // The name when it has one of its own, else the number.
    Q_INVOKABLE static QString title(const quorvex::VoicemailItem& message);
    // The time, the length and, for another mailbox, "for <extension>", the empty parts
    // left out, joined by " · ".
    static QString subtitle(const VoicemailItem& message, const QString& ownExtension, const QDateTime& now);
    // Whole minutes without a leading zero, ":", two digits of seconds (75 gives "1:15").
    // Below zero counts as zero.
    Q_INVOKABLE static QString clock(qint64 seconds);
    // The same for a position or length in milliseconds (whole seconds shown).
    Q_INVOKABLE static QString clockMs(qint64 milliseconds);
    // "New", or "New (<n>)" with one unheard or more.
    Q_INVOKABLE static QString newChipLabel(int unread);
    Q_INVOKABLE static QString emptyTitle(bool onlyNew);
    Q_INVOKABLE static QString emptyBody(bool onlyNew);
};

} // namespace quorvex
