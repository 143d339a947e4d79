/*
 * Turns path text into a QPainterPath in one left-to-right pass. The Reader walks the string by a
 * single index and hands out command letters and numbers; parseSvgPath reads the numbers a command
 * needs, adds the segment and carries the current point, subpath start and last control point to
 * the next one. A number that can't be read ends the loop, and the segments added before it are
 * returned.
 */
#include "widgets/svg_path.h"

#include <QChar>

namespace quorvex {

namespace {

class Reader {
public:
    explicit Reader(const QString& s)
        : m_s(s)
    {
    }

    void skipSeparators()
    {
        while (m_i < m_s.size() && (m_s[m_i].isSpace() || m_s[m_i] == u','))
            ++m_i;
    }
    bool atEnd()
    {
        skipSeparators();
        return m_i >= m_s.size();
    }
    bool atCommand()
    {
        skipSeparators();
        // e and E are left out because they belong to exponents.
        return m_i < m_s.size() && m_s[m_i].isLetter() && m_s[m_i] != u'e' && m_s[m_i] != u'E';
    }
    // Call only after atCommand() returned true: the index is not checked here.
    QChar command() { return m_s[m_i++]; }

    // One number; "-.2-.56" holds two, and a second point starts a new one ("1.01.24").
    bool number(qreal& out)
    {
        skipSeparators();
        const qsizetype start = m_i;
        if (m_i < m_s.size() && (m_s[m_i] == u'-' || m_s[m_i] == u'+'))
            ++m_i;
        bool digits = false, point = false;
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i];
            if (c.isDigit()) {
                digits = true;
            } else if (c == u'.' && !point) {
                point = true;
            } else {
                break;
            }
            ++m_i;
        }
        if (digits && m_i < m_s.size() && (m_s[m_i] == u'e' || m_s[m_i] == u'E')) {
            qsizetype j = m_i + 1;
            if (j < m_s.size() && (m_s[j] == u'-' || m_s[j] == u'+'))
                ++j;
            // The exponent is taken only if a digit follows: "2e3" is read whole, while "2em"
            // gives 2 and leaves the index on the e.
            if (j < m_s.size() && m_s[j].isDigit()) {
                m_i = j;
                while (m_i < m_s.size() && m_s[m_i].isDigit())
                    ++m_i;
            }
        }
        if (!digits) {
            m_i = start;
            return false;
        }
        bool ok = false;
        out = m_s.mid(start, m_i - start).toDouble(&ok);
        return ok;
    }

private:
    // A reference, so the string must outlive the reader.
    const QString& m_s;
    qsizetype m_i = 0;
};

} // namespace

QPainterPath parseSvgPath(const QString& data)
{
    QPainterPath path;
    Reader r(data);
    QPointF cur, start, lastControl;
    QChar cmd, previous;
    while (!r.atEnd()) {
        // Without a new letter the last command repeats, so "L1 1 2 2" draws two lines. Numbers
        // before the first command end the parse.
        if (r.atCommand())
            cmd = r.command();
        else if (cmd.isNull())
            break;
        const bool rel = cmd.isLower();
        const QPointF base = rel ? cur : QPointF();
        const QChar upper = cmd.toUpper();
        qreal a, b, c, d, e, f;
        if (upper == u'Z') {
            path.closeSubpath();
            // Relative commands after a close start from the subpath's first point.
            cur = start;
            previous = upper;
            continue;
        }
        if (upper == u'M') {
            if (!r.number(a) || !r.number(b))
                break;
            cur = base + QPointF(a, b);
            start = cur;
            path.moveTo(cur);
            cmd = rel ? QChar(u'l') : QChar(u'L'); // further pairs are lines
        } else if (upper == u'L') {
            if (!r.number(a) || !r.number(b))
                break;
            cur = base + QPointF(a, b);
            path.lineTo(cur);
        } else if (upper == u'H') {
            if (!r.number(a))
                break;
            cur.setX(rel ? cur.x() + a : a);
            path.lineTo(cur);
        } else if (upper == u'V') {
            if (!r.number(a))
                break;
            cur.setY(rel ? cur.y() + a : a);
            path.lineTo(cur);
        } else if (upper == u'C') {
            if (!r.number(a) || !r.number(b) || !r.number(c) || !r.number(d) || !r.number(e) || !r.number(f))
                break;
            const QPointF c1 = base + QPointF(a, b);
            lastControl = base + QPointF(c, d);
            cur = base + QPointF(e, f);
            path.cubicTo(c1, lastControl, cur);
        } else if (upper == u'S') {
            if (!r.number(c) || !r.number(d) || !r.number(e) || !r.number(f))
                break;
            // Mirrors the last control point about the current point: with cur (10, 0) and
            // lastControl (8, 3), c1 is (12, -3). The test on previous is needed because Q also
            // writes lastControl.
            const QPointF c1 = (previous == u'C' || previous == u'S') ? 2 * cur - lastControl : cur;
            lastControl = base + QPointF(c, d);
            cur = base + QPointF(e, f);
            path.cubicTo(c1, lastControl, cur);
        } else if (upper == u'Q') {
            if (!r.number(a) || !r.number(b) || !r.number(c) || !r.number(d))
                break;
            lastControl = base + QPointF(a, b);
            cur = base + QPointF(c, d);
            path.quadTo(lastControl, cur);
        } else {
            // Arcs (A) and smooth quadratics (T) end up here as well.
            break;
        }
        previous = upper;
    }
    return path;
}

} // namespace quorvex
