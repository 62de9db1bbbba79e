#include "core/MemberLists.h"

#include <QHash>
#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace MemberLists {

namespace {

// The longest LIKE pattern the database accepts, in bytes of UTF-8; a longer one makes the
// query fail, and a failed member query lists no one.
constexpr qsizetype kLongestPattern = 50000;

char32_t foldAscii(char32_t c)
{
    return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c;
}

QString foldAscii(const QString &s)
{
    // Most numbers hold no capital letter: those are shared as they are, not copied.
    const auto capital = [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; };
    if (std::none_of(s.begin(), s.end(), capital))
        return s;
    QString out = s;
    for (QChar &c : out) {
        if (capital(c))
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    }
    return out;
}

bool isPattern(const QString &roomNo)
{
    return roomNo.isEmpty() || roomNo.contains(u'%') || roomNo.contains(u'_');
}

std::u16string_view view(const QString &s, qsizetype from, qsizetype length)
{
    return std::u16string_view(reinterpret_cast<const char16_t *>(s.constData()) + from, size_t(length));
}

} // namespace

bool likeMatches(const QString &text, const QString &pattern)
{
    // Characters, not UTF-16 units: "_" stands for one character, also one outside the BMP.
    const QList<uint> t = text.toUcs4();
    const QList<uint> p = pattern.toUcs4();
    qsizetype ti = 0, pi = 0;
    qsizetype resumePattern = -1, resumeText = 0; // just after the last "%" seen, and where it began
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == U'%') {
            resumePattern = ++pi;
            resumeText = ti;
        } else if (pi < p.size() && (p[pi] == U'_' || foldAscii(p[pi]) == foldAscii(t[ti]))) {
            ++pi;
            ++ti;
        } else if (resumePattern >= 0) {
            // Let the last "%" take one more character and try again from there.
            pi = resumePattern;
            ti = ++resumeText;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'%')
        ++pi;
    return pi == p.size();
}

QStringList memberTexts(const QStringList &roomNumbers, const std::vector<Resident> &residents)
{
    // The residents in stored order: byOrder[p] is the resident at place p. Below, residents are
    // named by their place, so sorting places puts them in stored order.
    std::vector<int> byOrder(residents.size());
    for (int i = 0; i < int(residents.size()); ++i)
        byOrder[size_t(i)] = i;
    const auto earlier = [&residents](int a, int b) {
        return residents[size_t(a)].storedOrder < residents[size_t(b)].storedOrder;
    };
    if (!std::is_sorted(byOrder.begin(), byOrder.end(), earlier))
        std::stable_sort(byOrder.begin(), byOrder.end(), earlier);

    // Residents grouped by their room number with ASCII letters folded; each group keeps its
    // residents in stored order.
    struct Group {
        QString roomNo;
        std::vector<int> residents; // places
    };
    std::vector<Group> groups;
    {
        QHash<QString, int> groupOf;
        for (int i = 0; i < int(residents.size()); ++i) {
            const QString folded = foldAscii(residents[size_t(byOrder[size_t(i)])].roomNo);
            auto it = groupOf.find(folded);
            if (it == groupOf.end()) {
                it = groupOf.insert(folded, int(groups.size()));
                groups.push_back({folded, {}});
            }
            groups[size_t(*it)].residents.push_back(i);
        }
    }

    // Each distinct folded room number is looked up once.
    std::vector<QString> keys;
    QHash<QString, int> keyOf;
    std::vector<int> keyOfRoom(size_t(roomNumbers.size()), -1);
    for (qsizetype r = 0; r < roomNumbers.size(); ++r) {
        if (roomNumbers[r].toUtf8().size() + 2 > kLongestPattern)
            continue;
        const QString folded = foldAscii(roomNumbers[r]);
        auto it = keyOf.find(folded);
        if (it == keyOf.end()) {
            it = keyOf.insert(folded, int(keys.size()));
            keys.push_back(folded);
        }
        keyOfRoom[size_t(r)] = *it;
    }

    // The groups each key finds.
    std::vector<std::vector<int>> groupsOfKey(keys.size());
    std::unordered_map<std::u16string_view, int> plainKeys; // views into keys
    std::vector<qsizetype> plainLengths;
    for (int k = 0; k < int(keys.size()); ++k) {
        const QString &key = keys[size_t(k)];
        if (isPattern(key)) {
            const QString pattern = u'%' + key + u'%';
            for (int g = 0; g < int(groups.size()); ++g) {
                if (likeMatches(groups[size_t(g)].roomNo, pattern))
                    groupsOfKey[size_t(k)].push_back(g);
            }
        } else {
            plainKeys.emplace(view(key, 0, key.size()), k);
            plainLengths.push_back(key.size());
        }
    }
    std::sort(plainLengths.begin(), plainLengths.end());
    plainLengths.erase(std::unique(plainLengths.begin(), plainLengths.end()), plainLengths.end());
    if (!plainKeys.empty()) {
        // A plain key finds a group when it is one of the substrings of the group's room number.
        for (int g = 0; g < int(groups.size()); ++g) {
            const QString &roomNo = groups[size_t(g)].roomNo;
            for (const qsizetype length : plainLengths) {
                for (qsizetype from = 0; from + length <= roomNo.size(); ++from) {
                    const auto hit = plainKeys.find(view(roomNo, from, length));
                    if (hit == plainKeys.end())
                        continue;
                    std::vector<int> &found = groupsOfKey[size_t(hit->second)];
                    if (found.empty() || found.back() != g) // a key found twice in one number counts once
                        found.push_back(g);
                }
            }
        }
    }

    std::vector<QString> textOfKey(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        std::vector<int> members;
        for (const int g : groupsOfKey[k])
            members.insert(members.end(), groups[size_t(g)].residents.begin(), groups[size_t(g)].residents.end());
        if (groupsOfKey[k].size() > 1)
            std::sort(members.begin(), members.end());
        QString text;
        for (const int i : members) {
            text += residents[size_t(byOrder[size_t(i)])].name;
            text += u',';
        }
        textOfKey[k] = std::move(text);
    }

    QStringList out;
    out.reserve(roomNumbers.size());
    for (const int k : keyOfRoom)
        out << (k < 0 ? QString() : textOfKey[size_t(k)]);
    return out;
}

} // namespace MemberLists
