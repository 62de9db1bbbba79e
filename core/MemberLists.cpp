#include "core/MemberLists.h"

#include <algorithm>
#include <numeric>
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

bool isCapital(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

// Appends text to out with ASCII capitals made small.
void appendFolded(QString &out, QStringView text)
{
    const qsizetype from = out.size();
    out.append(text);
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return isCapital(c.unicode()); }))
        return;
    for (qsizetype i = from; i < out.size(); ++i) {
        if (isCapital(out.at(i).unicode()))
            out[i] = QChar(char16_t(out.at(i).unicode() + (u'a' - u'A')));
    }
}

bool isPattern(std::u16string_view roomNo)
{
    return roomNo.empty() || roomNo.find_first_of(u"%_") != std::u16string_view::npos;
}

std::u16string_view view(QStringView s)
{
    return std::u16string_view(s.utf16(), size_t(s.size()));
}

// Whether a room number is too long to be a LIKE pattern once "%" is put on either side.
bool tooLong(QStringView roomNo)
{
    // A UTF-16 unit is at most three bytes of UTF-8: only a long number needs counting.
    return roomNo.size() * 3 + 2 > kLongestPattern && roomNo.toUtf8().size() + 2 > kLongestPattern;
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

void Residents::add(qint64 storedOrder, QStringView roomNo, QStringView name)
{
    const qsizetype from = m_text.size();
    appendFolded(m_text, roomNo);
    m_text.append(name);
    m_entries.push_back({storedOrder, from, roomNo.size(), name.size()});
}

QStringList memberTexts(const std::vector<QStringView> &roomNumbers, const Residents &residents)
{
    // The residents in stored order: byOrder[p] is the resident at place p. Below, residents are
    // named by their place, so sorting places puts them in stored order.
    const size_t n = residents.size();
    const int count = int(n);
    std::vector<int> byOrder(n);
    std::iota(byOrder.begin(), byOrder.end(), 0);
    const auto earlier = [&residents](int a, int b) { return residents.storedOrder(size_t(a)) < residents.storedOrder(size_t(b)); };
    if (!std::is_sorted(byOrder.begin(), byOrder.end(), earlier))
        std::stable_sort(byOrder.begin(), byOrder.end(), earlier);

    // Residents grouped by their (folded) room number: group g holds the places
    // members[groupStart[g] .. groupStart[g + 1]), in stored order.
    std::vector<std::u16string_view> groupRoom;
    std::vector<int> groupStart, members(n);
    {
        std::vector<int> groupOfPlace(n);
        std::unordered_map<std::u16string_view, int> groupOf;
        for (int p = 0; p < count; ++p) {
            const std::u16string_view roomNo = view(residents.foldedRoomNo(size_t(byOrder[size_t(p)])));
            const auto [it, fresh] = groupOf.emplace(roomNo, int(groupRoom.size()));
            if (fresh)
                groupRoom.push_back(roomNo);
            groupOfPlace[size_t(p)] = it->second;
        }
        groupStart.assign(groupRoom.size() + 1, 0);
        for (const int g : groupOfPlace)
            ++groupStart[size_t(g) + 1];
        std::partial_sum(groupStart.begin(), groupStart.end(), groupStart.begin());
        std::vector<int> filled(groupStart.begin(), groupStart.end() - 1);
        for (int p = 0; p < count; ++p)
            members[size_t(filled[size_t(groupOfPlace[size_t(p)])]++)] = p;
    }

    // Each distinct folded room number is looked up once. The folded numbers stand one after
    // another in keyText, reserved whole first so that the views into it stay valid.
    QString keyText;
    {
        qsizetype length = 0;
        for (const QStringView roomNo : roomNumbers)
            length += roomNo.size();
        keyText.reserve(length);
    }
    std::vector<std::u16string_view> keys;
    std::unordered_map<std::u16string_view, int> keyOf;
    std::vector<int> keyOfRoom(roomNumbers.size(), -1);
    for (size_t r = 0; r < roomNumbers.size(); ++r) {
        if (tooLong(roomNumbers[r]))
            continue;
        const qsizetype from = keyText.size();
        appendFolded(keyText, roomNumbers[r]);
        const std::u16string_view folded = view(QStringView(keyText).mid(from));
        const auto [it, fresh] = keyOf.emplace(folded, int(keys.size()));
        if (fresh)
            keys.push_back(folded);
        else
            keyText.truncate(from); // the same number again: its first copy is the key
        keyOfRoom[r] = it->second;
    }

    // The groups each key finds.
    std::vector<std::vector<int>> groupsOfKey(keys.size());
    std::unordered_map<std::u16string_view, int> plainKeys;
    std::vector<size_t> plainLengths;
    for (int k = 0; k < int(keys.size()); ++k) {
        const std::u16string_view key = keys[size_t(k)];
        if (isPattern(key)) {
            const QString pattern = u'%' + QStringView(key).toString() + u'%';
            for (int g = 0; g < int(groupRoom.size()); ++g) {
                if (likeMatches(QStringView(groupRoom[size_t(g)]).toString(), pattern))
                    groupsOfKey[size_t(k)].push_back(g);
            }
        } else {
            plainKeys.emplace(key, k);
            plainLengths.push_back(key.size());
        }
    }
    std::sort(plainLengths.begin(), plainLengths.end());
    plainLengths.erase(std::unique(plainLengths.begin(), plainLengths.end()), plainLengths.end());
    if (!plainKeys.empty()) {
        // A plain key finds a group when it is one of the substrings of the group's room number.
        for (int g = 0; g < int(groupRoom.size()); ++g) {
            const std::u16string_view roomNo = groupRoom[size_t(g)];
            for (const size_t length : plainLengths) {
                for (size_t from = 0; from + length <= roomNo.size(); ++from) {
                    const auto hit = plainKeys.find(roomNo.substr(from, length));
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
    std::vector<int> places;
    for (size_t k = 0; k < keys.size(); ++k) {
        places.clear();
        for (const int g : groupsOfKey[k])
            places.insert(places.end(), members.begin() + groupStart[size_t(g)], members.begin() + groupStart[size_t(g) + 1]);
        if (groupsOfKey[k].size() > 1)
            std::sort(places.begin(), places.end());
        qsizetype length = 0;
        for (const int p : places)
            length += residents.name(size_t(byOrder[size_t(p)])).size() + 1;
        QString &text = textOfKey[k];
        text.reserve(length);
        for (const int p : places) {
            text += residents.name(size_t(byOrder[size_t(p)]));
            text += u',';
        }
    }

    QStringList out;
    out.reserve(qsizetype(roomNumbers.size()));
    for (const int k : keyOfRoom)
        out << (k < 0 ? QString() : textOfKey[size_t(k)]);
    return out;
}

} // namespace MemberLists
