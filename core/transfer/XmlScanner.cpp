/*
 * Turns a part's bytes into tokens for a caller that calls next() in a loop and then reads the
 * name, attributes or text of the token just returned. One buffer is filled a piece at a time
 * through the read function, and m_at marks how far it has been consumed. The name, attribute and
 * text views point into that buffer, so they hold only until the next call to next(), which may
 * drop or reallocate bytes. Text stays raw until text() or attribute() resolves it with xmlText.
 * The count of open elements, and whether any element was seen, decide at the end between Finished
 * and Broken.
 */
#include "core/transfer/XmlScanner.h"

namespace {

// The size of each read, and also how many consumed bytes may pile up before the buffer is
// trimmed.
constexpr qsizetype kPiece = 1 << 16;

// Cuts at the first colon: "x:c" gives "c", and a name without a colon comes back whole.
QByteArrayView localName(QByteArrayView name)
{
    const qsizetype colon = name.indexOf(':');
    return colon < 0 ? name : name.sliced(colon + 1);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The character an entity (without & and ;) stands for, or -1.
char32_t entity(QByteArrayView name)
{
    if (name == "lt")
        return U'<';
    if (name == "gt")
        return U'>';
    if (name == "amp")
        return U'&';
    if (name == "quot")
        return U'"';
    if (name == "apos")
        return U'\'';
    // Numeric references only: "#" and at most nine more characters; "#x4E2D" is read in base 16,
    // "#20013" in base 10.
    if (name.size() < 2 || name.size() > 10 || name[0] != '#')
        return char32_t(-1);
    bool ok = false;
    const uint code = name[1] == 'x' || name[1] == 'X' ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok, 10);
    // Zero, values past 0x10FFFF and surrogates give -1, so such a reference stays in the text as
    // written.
    return ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF) ? char32_t(code) : char32_t(-1);
}

} // namespace

QString xmlText(QByteArrayView raw)
{
    // XML reads every line end as a line feed; a carriage return of the text is written &#13;.
    QByteArray normalised;
    // The text is copied only when it holds a carriage return: "a\r\nb" and "a\rb" both become
    // "a\nb". Entities are resolved afterwards, so a written &#13; survives as a carriage return.
    if (raw.contains('\r')) {
        normalised = raw.toByteArray().replace("\r\n", "\n").replace('\r', '\n');
        raw = normalised;
    }
    if (!raw.contains('&'))
        return QString::fromUtf8(raw);
    QString out;
    out.reserve(raw.size());
    qsizetype from = 0;
    while (from < raw.size()) {
        const qsizetype amp = raw.indexOf('&', from);
        if (amp < 0) {
            out += QString::fromUtf8(raw.sliced(from));
            break;
        }
        out += QString::fromUtf8(raw.sliced(from, amp - from));
        const qsizetype semicolon = raw.indexOf(';', amp);
        // An & with no later semicolon, or with an unknown name, is kept as a literal & and
        // scanning resumes right after it, so "a & b" comes out unchanged.
        const char32_t c = semicolon < 0 ? char32_t(-1) : entity(raw.sliced(amp + 1, semicolon - amp - 1));
        if (c == char32_t(-1)) {
            out += u'&';
            from = amp + 1;
            continue;
        }
        out += QString::fromUcs4(&c, 1);
        from = semicolon + 1;
    }
    return out;
}

XmlScanner::XmlScanner(Read read, qsizetype longestToken)
    : m_read(std::move(read))
    , m_longest(longestToken)
{
}

bool XmlScanner::have(qsizetype bytes)
{
    // The buffer grows before each read so the bytes land in place, then shrinks to what arrived;
    // a read of 0 ends the part and a negative one also marks it failed.
    while (m_buffer.size() - m_at < bytes && !m_ended) {
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + kPiece);
        const qint64 n = m_read(m_buffer.data() + old, kPiece);
        m_buffer.resize(old + std::max<qint64>(n, 0));
        if (n <= 0) {
            m_ended = true;
            m_failed = n < 0;
        }
    }
    return m_buffer.size() - m_at >= bytes;
}

qsizetype XmlScanner::find(QByteArrayView what, qsizetype from)
{
    for (;;) {
        const qsizetype found = m_buffer.indexOf(what, from);
        if (found >= 0)
            return found;
        // Restarting the search what.size()-1 bytes before the old end finds a match split across
        // two pieces: with "]]" at the buffer's end, a following ">" still completes "]]>".
        if (m_buffer.size() - m_at > m_longest) {
            m_tooLong = true;
            return -1;
        }
        if (m_ended)
            return -1;
        from = std::max(m_at, m_buffer.size() - what.size() + 1);
        have(m_buffer.size() - m_at + 1);
    }
}

XmlScanner::Token XmlScanner::next()
{
    // What was read is let go once it fills a piece.
    if (m_at >= kPiece) {
        // Removing consumed bytes only once they fill a piece keeps the shifting of the remaining
        // bytes rare.
        m_buffer.remove(0, m_at);
        m_at = 0;
    }
    for (;;) {
        // At the part's end it is Broken when the read failed, when elements are still open, or
        // when no element was read at all.
        if (!have(1))
            return m_failed || m_depth != 0 || !m_rooted ? Token::Broken : Token::Finished;
        if (m_buffer.at(m_at) != '<') {
            // The flag is cleared so that text() resolves entities in this text.
            m_cdata = false;
            // Blanks are handed on a piece at a time, however many there are: between elements
            // they mean nothing and are never held whole.
            if (isSpace(m_buffer.at(m_at))) {
                qsizetype end = m_at;
                while (end < m_buffer.size() && isSpace(m_buffer.at(end)))
                    ++end;
                m_text = QByteArrayView(m_buffer.constData() + m_at, end - m_at);
                m_at = end;
                return Token::Text;
            }
            // Text runs to the next "<". At the part's end the rest is one text, unless it grew
            // too long or the read failed.
            const qsizetype end = find("<", m_at);
            if (end < 0) {
                if (m_tooLong)
                    return Token::TooLong;
                if (m_failed)
                    return Token::Broken;
                m_text = QByteArrayView(m_buffer.constData() + m_at, m_buffer.size() - m_at);
                m_at = m_buffer.size();
            } else {
                m_text = QByteArrayView(m_buffer.constData() + m_at, end - m_at);
                m_at = end;
            }
            return Token::Text;
        }
        // Nine is the length of "<![CDATA["; near the part's end fewer bytes may be held, so head
        // is cut to what is there.
        have(9);
        const QByteArrayView head(m_buffer.constData() + m_at, std::min<qsizetype>(9, m_buffer.size() - m_at));
        if (head.startsWith("<![CDATA[")) {
            // The markers are left out of the text, and m_cdata keeps text() from resolving
            // entities inside it.
            const qsizetype end = find("]]>", m_at + 9);
            if (end < 0)
                return m_tooLong ? Token::TooLong : Token::Broken;
            m_text = QByteArrayView(m_buffer.constData() + m_at + 9, end - m_at - 9);
            m_cdata = true;
            m_at = end + 3;
            return Token::Text;
        }
        // Processing instructions and comments yield no token; the loop goes on to whatever
        // follows them.
        const char *close = head.startsWith("<?") ? "?>" : head.startsWith("<!--") ? "-->" : nullptr;
        if (close) {
            const qsizetype end = find(close, m_at + 2);
            if (end < 0)
                return m_tooLong ? Token::TooLong : Token::Broken;
            m_at = end + qsizetype(qstrlen(close));
            continue;
        }
        if (head.startsWith("<!"))
            return Token::Broken; // a document type declaration
        // A tag ends at the first > outside a quoted attribute value.
        qsizetype p = m_at + 1;
        char quote = 0;
        for (;;) {
            // p and quote survive a refill, so scanned bytes are not scanned again; data and size
            // are reread because have() may reallocate.
            const char *data = m_buffer.constData();
            const qsizetype size = m_buffer.size();
            while (p < size) {
                const char c = data[p];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                ++p;
            }
            if (p < m_buffer.size())
                return tag(p);
            if (m_buffer.size() - m_at > m_longest)
                return Token::TooLong;
            if (m_ended)
                return Token::Broken;
            have(m_buffer.size() - m_at + 1);
        }
    }
}

XmlScanner::Token XmlScanner::tag(qsizetype end)
{
    // An end tag lowers the depth, and closing more than was opened makes the part Broken. A
    // self-closing tag such as <c r="A1"/> leaves the depth as it was.
    QByteArrayView inside(m_buffer.constData() + m_at + 1, end - m_at - 1);
    m_at = end + 1;
    if (inside.startsWith('/')) {
        m_name = localName(inside.sliced(1).trimmed());
        return --m_depth < 0 ? Token::Broken : Token::End;
    }
    m_empty = inside.endsWith('/');
    if (m_empty)
        inside.chop(1);
    else
        ++m_depth;
    m_rooted = true;
    qsizetype nameEnd = 0;
    while (nameEnd < inside.size() && !isSpace(inside[nameEnd]))
        ++nameEnd;
    m_name = localName(inside.first(nameEnd));
    m_attributes = inside.sliced(nameEnd);
    return Token::Start;
}

QString XmlScanner::attribute(QByteArrayView name) const
{
    return xmlText(rawAttribute(name));
}

QByteArrayView XmlScanner::rawAttribute(QByteArrayView name) const
{
    // Name=value pairs are walked in order, and the first whose name matches as written, prefix
    // included, is returned. In r="A1" t="s", asking for "t" skips over A1 and gives s. A value
    // without quotes ends the search with an empty view.
    const QByteArrayView a = m_attributes;
    qsizetype i = 0;
    while (i < a.size()) {
        while (i < a.size() && isSpace(a[i]))
            ++i;
        const qsizetype nameFrom = i;
        while (i < a.size() && a[i] != '=' && !isSpace(a[i]))
            ++i;
        const QByteArrayView attributeName = a.sliced(nameFrom, i - nameFrom);
        while (i < a.size() && (isSpace(a[i]) || a[i] == '='))
            ++i;
        if (i >= a.size() || (a[i] != '"' && a[i] != '\''))
            return {};
        const char quote = a[i];
        const qsizetype valueFrom = ++i;
        while (i < a.size() && a[i] != quote)
            ++i;
        if (attributeName == name)
            return a.sliced(valueFrom, i - valueFrom);
        ++i;
    }
    return {};
}

QString XmlScanner::text() const
{
    // CDATA text is only decoded from UTF-8, since its entities are meant literally.
    return m_cdata ? QString::fromUtf8(m_text) : xmlText(m_text);
}
