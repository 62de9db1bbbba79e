/*
 * Builds a benchmark database by copying an empty template and filling it with departments, rooms,
 * residents and past stays, all drawn from one seeded generator, so a scale and seed reproduce the
 * same file. generate first lays out the rooms and their capacities. It then sets each room's
 * occupancy and nudges the total to the wanted resident count, and creates exactly that many
 * residents for each room. From the rooms and residents, pastStays derives the history with a
 * second generator. Everything is then written in one transaction through Db, where every failing
 * call throws, with bindText and bindResident filling the insert parameters.
 */
#include "bench/Generator.h"

#include "data/Statements.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace BenchData {

namespace {

// A small generator of our own, so the same seed gives the same school on every machine.
class Random {
public:
    // The seed is the whole state, so two generators built from the same seed give the same
    // sequence.
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        // Each call advances the state by a fixed odd constant and then scrambles a copy with
        // xor-shifts and multiplications, so consecutive states give unrelated-looking outputs.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Modulo reduction into 0..n-1; a zero or negative n yields 0 instead of dividing by zero.
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    // Inclusive on both ends: between(8, 17) can give 8 or 17.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The top 53 bits become a fraction in [0, 1), so chance(0.7) is true for about seven draws in
    // ten and chance(0) never is.
    bool chance(double p) { return double(next() >> 11) / double(1ull << 53) < p; }
    template <typename T>
    void shuffle(std::vector<T> &v)
    {
        // Fisher–Yates from the back: position i-1 swaps with a random position among the first i,
        // so every order is equally likely given the generator.
        for (size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[size_t(below(int(i)))]);
    }
    // Index into a list whose earlier entries are more common (about 1/(i+k)).
    int skewed(int n, double k = 3.0)
    {
        // The weights are 1/(i+k); with k = 3 the first entry weighs 1/3 and the second 1/4, so
        // entry 0 is drawn a third more often than entry 1.
        double total = 0;
        for (int i = 0; i < n; ++i)
            total += 1.0 / (i + k);
        // A uniform point in [0, total) is walked down the same weights, and the entry whose
        // weight takes it to zero or below is returned.
        double r = double(next() >> 11) / double(1ull << 53) * total;
        for (int i = 0; i < n; ++i) {
            r -= 1.0 / (i + k);
            if (r <= 0)
                return i;
        }
        // Reached only when rounding leaves r slightly above zero after every weight.
        return n - 1;
    }

private:
    std::uint64_t m_state;
};

// Common family names, roughly from the most frequent down; a few two-character ones last.
const std::vector<std::string> kSurnames = {
    "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱", "胡", "郭", "何",
    "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹", "彭", "曾", "肖", "田",
    "董", "袁", "潘", "于", "蒋", "蔡", "余", "杜", "叶", "程", "苏", "魏", "吕", "丁", "任", "沈", "姚",
    "卢", "姜", "崔", "钟", "谭", "陆", "汪", "范", "金", "石", "廖", "贾", "夏", "韦", "付", "方", "白",
    "邹", "孟", "熊", "秦", "邱", "江", "尹", "薛", "闫", "段", "雷", "侯", "龙", "史", "陶", "黎", "贺",
    "顾", "毛", "郝", "龚", "邵", "万", "钱", "严", "覃", "武", "戴", "莫", "孔", "向", "汤", "欧阳",
    "司马", "诸葛", "上官"};

const std::vector<std::string> kMaleGiven = {
    "伟", "强", "磊", "军", "勇", "杰", "涛", "斌", "超", "明", "刚", "平", "辉", "鹏", "华", "飞", "鑫",
    "波", "宇", "浩", "凯", "健", "俊", "帆", "帅", "旭", "宁", "龙", "林", "阳", "建", "亮", "成", "志",
    "文", "博", "晨", "轩", "然", "峰", "东", "海", "国", "兵", "毅", "龙", "翔", "哲", "豪", "睿", "铭",
    "晓", "振", "德", "荣", "泽", "子", "天", "一", "嘉"};
const std::vector<std::string> kFemaleGiven = {
    "芳", "娜", "敏", "静", "丽", "艳", "娟", "霞", "燕", "玲", "婷", "雪", "慧", "莹", "倩", "琳", "颖",
    "洁", "欣", "怡", "佳", "悦", "雯", "萍", "红", "梅", "兰", "晶", "璐", "蕾", "薇", "琪", "瑶", "璇",
    "月", "彤", "诗", "梦", "思", "晓", "雨", "婉", "秀", "春", "丹", "凤", "君", "佩", "曼", "妍", "馨",
    "子", "一", "嘉", "欢", "琴", "露", "云", "青", "娅"};

const std::vector<std::string> kDepartmentStems = {
    "计算机", "软件", "信息工程", "电子工程", "通信工程", "自动化", "机械工程", "材料科学", "化学工程",
    "土木工程", "建筑", "交通运输", "能源动力", "环境科学", "生命科学", "农学", "园艺", "林学",
    "动物科学", "医学", "药学", "护理", "公共卫生", "数学", "物理", "化学", "地理", "历史", "哲学",
    "文学", "新闻传播", "外国语", "法学", "政治", "经济", "管理", "会计", "金融", "国际贸易",
    "旅游管理", "艺术设计", "音乐", "美术", "体育", "教育", "心理", "社会", "马克思主义", "航空航天",
    "船舶海洋", "测绘", "地质", "水利", "纺织服装", "食品科学", "光电", "统计", "城市规划", "公共管理",
    "继续教育"};

const std::vector<std::string> kMajorSuffixes = {
    "科学与技术", "工程", "技术应用", "应用技术", "管理", "工程管理", "设计", "教育", "信息管理",
    "检测技术", "系统工程", "运营与维护", "基础理论", "国际方向", "实验班", "卓越工程师班", "中外合作",
    "专升本", "高职班", "(师范)", "(双语)", "规划", "营销", "数据分析", "创新创业", "英才班"};

const char *const kPhonePrefixes[] = {"135", "136", "137", "138", "139", "150", "151", "158", "186", "189"};

// A room as generated: number, gender and the text columns go to 宿舍信息 as they are; occupancy is
// set later and decides how many residents get this room.
struct Room {
    std::string number, gender, telephone, port, facilities;
    int capacity = 0;
    int occupancy = 0;
};

// Every field is text in the form written to the tables; checkIn is "YYYY-MM-DD HH:MM:SS", which
// sorts as a string in time order.
struct Resident {
    std::string studentNo, name, room, gender, department, major, gradeClass, contact, checkIn;
};

class Db {
public:
    // Opened read-write without create, so the target must already exist; generate copies the
    // template there first.
    explicit Db(const std::string &path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("open");
    }
    ~Db() { sqlite3_close(m_db); }
    // Runs SQL with no result handling; any error throws with the statement text.
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    // The caller owns the returned statement and must finalize it.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            fail(sql);
        return s;
    }
    void run(sqlite3_stmt *s)
    {
        // Each insert must finish in one step; anything else, including a row, throws.
        if (sqlite3_step(s) != SQLITE_DONE)
            fail("insert");
        // Reset and cleared bindings let the same prepared insert be reused for the next row.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    [[noreturn]] void fail(const char *what)
    {
        // Appends SQLite's latest message for this connection to what failed.
        throw std::runtime_error(std::string("generator: ") + what + ": " + sqlite3_errmsg(m_db));
    }

private:
    sqlite3 *m_db = nullptr;
};

void bindText(sqlite3_stmt *s, int i, const std::string &v)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries and reused strings may be
    // bound.
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
}

// A resident's nine columns, in the order of 个人信息 (the history repeats them first).
void bindResident(sqlite3_stmt *s, const Resident &r)
{
    // Parameters are numbered from 1, so the pre-increment binds studentNo to 1 and checkIn to 9.
    int i = 0;
    for (const std::string *v : {&r.studentNo, &r.name, &r.room, &r.gender, &r.department, &r.major, &r.gradeClass, &r.contact, &r.checkIn})
        bindText(s, ++i, *v);
}

std::string twoDigits(int n)
{
    char buf[16];
    // Zero-pads to two digits: 5 becomes "05", 12 stays "12".
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// A finished stay: the resident's row as it was when the stay ended, when and how it ended.
struct PastStay {
    Resident who;
    std::string endedAt, how;
};

// Times fall between 08:00:00 and 17:59:59 on the given date, e.g. 2003-07-02 14:05:33.
std::string dateTime(Random &rnd, int year, int month, int day)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d", year, month, day, rnd.between(8, 17), rnd.below(60), rnd.below(60));
    return buf;
}

// A Chinese name: a surname and one or two given characters of the gender's.
std::string personName(Random &rnd, bool male)
{
    const std::vector<std::string> &given = male ? kMaleGiven : kFemaleGiven;
    // The surname is skewed toward the front of kSurnames and the given character is uniform;
    // about 70% of names get a second given character, which may repeat the first.
    std::string name = kSurnames[size_t(rnd.skewed(int(kSurnames.size())))] + given[size_t(rnd.below(int(given.size())))];
    if (rnd.chance(0.7))
        name += given[size_t(rnd.below(int(given.size())))];
    return name;
}

// What a student of that year studies: the department, one of its majors, a class of the grade,
// and a mobile number.
void study(Random &rnd, Resident &r, int year, const std::string &department, const std::vector<std::string> &majors)
{
    r.department = department;
    r.major = majors[size_t(rnd.below(int(majors.size())))];
    // E.g. year 2006 gives classes "2006级1班" to "2006级10班".
    r.gradeClass = std::to_string(year) + "级" + std::to_string(rnd.between(1, 10)) + "班";
    char phone[32];
    // A prefix from kPhonePrefixes and eight zero-padded digits make an eleven-digit number.
    std::snprintf(phone, sizeof phone, "%s%08d", kPhonePrefixes[rnd.below(10)], rnd.below(100000000));
    r.contact = phone;
}

// The finished stays of a school that has been running for years, about `wanted` of them: the
// students of the seven grades before the current ones (entered 1999 to 2005), each in a room of
// their gender (bigger rooms more often), most leaving at their grade's graduation three years on
// (one moment per grade and department, as one 毕业迁出 of the program leaves it), some checked out
// earlier (迁出), and one in ten having changed rooms once (调宿) before; and one current resident
// in twenty moved on the day of arrival out of another room into the present one. Drawn from a
// generator of their own, so the current school is the same with them as without them. In order of
// their end, as they were written.
std::vector<PastStay> pastStays(const std::vector<Room> &rooms, const std::vector<Resident> &residents,
                                const std::vector<std::string> &departments, const std::vector<std::vector<std::string>> &majors,
                                size_t wanted, std::uint64_t seed)
{
    // Xoring the seed with a constant gives this history its own sequence, so drawing it takes
    // nothing from the generator used for the current school.
    Random rnd(seed ^ 0x5354415953ull);
    std::vector<PastStay> out;
    out.reserve(wanted + 1);
    // The rooms of each gender, drawn in proportion to their beds.
    struct Beds {
        // room holds indices into rooms of one gender and upTo the running total of their
        // capacities; beds[0] is 男 and beds[1] every other gender.
        std::vector<size_t> room;
        std::vector<long> upTo;
    } beds[2];
    for (size_t i = 0; i < rooms.size(); ++i) {
        Beds &b = beds[rooms[i].gender == "男" ? 0 : 1];
        b.room.push_back(i);
        // With capacities 4 and 6, upTo is 4, 10: a pick of 0..3 lands on the first room and 4..9
        // on the second, six times in ten.
        b.upTo.push_back((b.upTo.empty() ? 0 : b.upTo.back()) + rooms[i].capacity);
    }
    const auto roomFor = [&](bool male, const std::string &other) -> const Room * {
        // A gender with no rooms falls back to the other's; nullptr is returned only when there
        // are no rooms at all.
        const Beds &b = beds[male ? 0 : 1].room.empty() ? beds[male ? 1 : 0] : beds[male ? 0 : 1];
        if (b.room.empty())
            return nullptr;
        const Room *room = nullptr;
        // Up to four draws try to land somewhere other than `other`; after four, the last draw is
        // kept even if it matches.
        for (int tries = 0; tries < 4 && (!room || room->number == other); ++tries) {
            const long pick = long(rnd.next() % std::uint64_t(b.upTo.back()));
            // upper_bound finds the first running total above pick, which belongs to the room
            // whose bed range contains it.
            room = &rooms[b.room[size_t(std::upper_bound(b.upTo.begin(), b.upTo.end(), pick) - b.upTo.begin())]];
        }
        return room;
    };

    for (const Resident &r : residents) {
        // About one current resident in twenty gets an earlier stay, until the wanted count is
        // reached.
        if (out.size() >= wanted || !rnd.chance(0.05))
            continue;
        const Room *earlier = roomFor(r.gender == "男", r.room);
        // A resident whose draw lands back on the current room gets no earlier stay.
        if (!earlier || earlier->number == r.room)
            continue;
        // The earlier stay ends at the present check-in. Its own check-in is the same date at
        // 07:30:00, before any generated time of day, since those start at 08:00.
        PastStay s{r, r.checkIn, "调宿"};
        s.who.room = earlier->number;
        // substr(0, 10) keeps the "YYYY-MM-DD" part of the check-in.
        s.who.checkIn = r.checkIn.substr(0, 10) + " 07:30:00";
        out.push_back(std::move(s));
    }

    constexpr int kFirstYear = 1999, kYears = 7;
    const int departmentCount = int(departments.size());
    // One serial per grade and department, indexed y * departmentCount + d, so numbers stay unique
    // within each.
    std::vector<int> serial(size_t(kYears * departmentCount), 0);
    std::vector<std::string> graduation;
    for (int y = 0; y < kYears; ++y) {
        for (int d = 0; d < departmentCount; ++d)
            graduation.push_back(dateTime(rnd, kFirstYear + y + 3, 7, rnd.between(1, 5)));
    }
    // The room and department checks keep roomFor from returning nullptr and below from being
    // asked for 0.
    while (out.size() < wanted && !rooms.empty() && departmentCount > 0) {
        const int y = rnd.below(kYears), year = kFirstYear + y;
        const int d = rnd.below(departmentCount);
        const int n = ++serial[size_t(y * departmentCount + d)];
        const bool male = rnd.chance(0.5);
        Resident w;
        char no[48];
        // Entry year, two-digit department (d + 1) and four-digit serial: year 1999, d = 0, n = 1
        // gives "1999010001".
        std::snprintf(no, sizeof no, "%d%02d%04d", year, d + 1, n);
        w.studentNo = no;
        w.name = personName(rnd, male);
        const Room *room = roomFor(male, {});
        // The gender is taken from the room, which may differ from the drawn one when that gender
        // has no rooms; the name keeps the drawn gender.
        w.gender = room->gender;
        study(rnd, w, year, departments[size_t(d)], majors[size_t(d)]);
        w.room = room->number;
        w.checkIn = dateTime(rnd, year, 9, rnd.between(1, 7));
        // About one leaver in ten changes rooms in the second year, provided both stays still fit
        // within wanted.
        if (rnd.chance(0.1) && out.size() + 2 <= wanted) {
            const std::string moved = dateTime(rnd, year + 1, rnd.between(2, 6), rnd.between(1, 28));
            // The first stay is written with the old room and ends at the move; the same w then
            // continues from the move in a new room of its gender.
            out.push_back({w, moved, "调宿"});
            w.checkIn = moved;
            const Room *next = roomFor(w.gender == "男", w.room);
            w.room = next->number;
        }
        // Four in five leave at their grade's graduation; the rest leave at a random date two
        // years after entry.
        if (rnd.chance(0.8))
            out.push_back({w, graduation[size_t(y * departmentCount + d)], "毕业迁出"});
        else
            out.push_back({w, dateTime(rnd, year + 2, rnd.between(1, 12), rnd.between(1, 28)), "迁出"});
    }
    // The fixed-width dates compare as strings in time order; stable_sort keeps equal moments,
    // such as one graduation, in the order they were drawn.
    std::stable_sort(out.begin(), out.end(), [](const PastStay &a, const PastStay &b) { return a.endedAt < b.endedAt; });
    return out;
}

} // namespace

Summary generate(const std::string &emptyDatabase, const std::string &target, double scale, std::uint64_t seed)
{
    namespace fs = std::filesystem;
    // The copy replaces any existing target.
    fs::copy_file(emptyDatabase, target, fs::copy_options::overwrite_existing);
    // Adding owner read and write lets the copy be opened read-write even if the template was
    // read-only.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);

    Random rnd(seed);
    // There is at least one room; scale 0.01 gives 50 rooms and 200 residents, and scale 1 gives
    // 5000 and 20000.
    const int roomCount = std::max(1, int(std::lround(5000.0 * scale)));
    const int residentCount = std::max(0, int(std::lround(20000.0 * scale)));
    const int departmentCount = int(kDepartmentStems.size());

    // Departments and their majors.
    std::vector<std::string> departments;
    std::vector<std::vector<std::string>> majors;
    for (int d = 0; d < departmentCount; ++d) {
        const std::string &stem = kDepartmentStems[size_t(d)];
        // d % 9 == 4 is checked first, so d = 4 gives 分院, d = 7 gives 系, and the others get 学院.
        departments.push_back(stem + (d % 9 == 4 ? "分院" : d % 13 == 7 ? "系" : "学院"));
        std::vector<std::string> suffixes = kMajorSuffixes;
        rnd.shuffle(suffixes);
        // Takes 5 to 25 of the 26 shuffled suffixes, each at most once, so a department's majors
        // are distinct.
        const int n = rnd.between(5, 25);
        std::vector<std::string> list;
        for (int m = 0; m < n; ++m)
            list.push_back(stem + suffixes[size_t(m)]);
        majors.push_back(list);
    }

    // Rooms: an old building with three-digit numbers (101 .. 630), then numbered buildings
    // whose rooms are the building number, the floor and a two-digit room (1101, 12305, ...).
    std::vector<Room> rooms;
    // The weights add up to 100, matching below(100) further down.
    const int capacityValues[] = {2, 3, 4, 5, 6, 7, 8};
    const int capacityWeights[] = {4, 4, 40, 4, 32, 4, 12};
    // Each building holds up to 6 floors of 30 rooms; the loops stop as soon as roomCount rooms
    // exist, possibly mid-floor.
    for (int building = 0; int(rooms.size()) < roomCount; ++building) {
        // A building's usual capacity, 4 or 6, is used by about 70% of its rooms.
        const int usual = rnd.chance(0.55) ? 4 : 6;
        for (int floor = 1; floor <= 6 && int(rooms.size()) < roomCount; ++floor) {
            for (int r = 1; r <= 30 && int(rooms.size()) < roomCount; ++r) {
                Room room;
                // Building 0 gives "101" to "630"; building 1, floor 1, room 1 gives "1101";
                // building 12, floor 3, room 5 gives "12305".
                room.number = (building == 0 ? std::string() : std::to_string(building)) + std::to_string(floor) + twoDigits(r);
                // Building 0 is 男 on floors 1 to 3 and 女 above; numbered buildings alternate, with
                // odd ones 男.
                room.gender = building == 0 ? (floor <= 3 ? "男" : "女") : (building % 2 ? "男" : "女");
                char phone[32];
                // Building 1, floor 1, room 1 gives "86001101".
                std::snprintf(phone, sizeof phone, "86%03d%d%02d", building, floor, r);
                room.telephone = phone;
                // About 1% of rooms get an empty port.
                room.port = rnd.chance(0.01) ? std::string() : "P" + std::to_string(building) + "-" + std::to_string(floor) + twoDigits(r);
                if (rnd.chance(0.7)) {
                    room.capacity = usual;
                } else {
                    // The weighted pick walks down the weights: pick 50 leaves 46, then 42, then 2
                    // after the third weight, which is below the fourth, so the capacity is 5.
                    int pick = rnd.below(100);
                    int i = 0;
                    while (pick >= capacityWeights[i]) {
                        pick -= capacityWeights[i];
                        ++i;
                    }
                    room.capacity = capacityValues[i];
                }
                const std::string beds = std::to_string(room.capacity);
                // The fixed text lists four sets of desks for any capacity; the other lists one
                // set of desks and one bed per bed.
                room.facilities = rnd.chance(0.3) ? "热水器1台,电风扇2台,电视机1台,桌椅4套"
                                                  : "热水器1台,电风扇2台,桌椅" + beds + "套,床" + beds + "张";
                rooms.push_back(room);
            }
        }
    }

    // Occupancy: many rooms exactly full, a few with one resident more than beds, some empty,
    // the rest partly taken; then nudged until the total is the number of residents.
    enum State { Empty, Partial, Full, Overfull };
    std::vector<State> state(rooms.size());
    long total = 0;
    for (size_t i = 0; i < rooms.size(); ++i) {
        Room &room = rooms[i];
        // Of 10000 equally likely values, 0.6% make a room over-full, 41.4% full, 6% empty and the
        // rest partial.
        const double p = double(rnd.below(10000)) / 10000.0;
        if (p < 0.006) {
            state[i] = Overfull;
            room.occupancy = room.capacity + 1;
        } else if (p < 0.42) {
            state[i] = Full;
            room.occupancy = room.capacity;
        } else if (p < 0.48) {
            state[i] = Empty;
            room.occupancy = 0;
        } else {
            state[i] = Partial;
            // Partial is between 1 and capacity - 1; with the smallest capacity, 2, that is
            // exactly 1.
            room.occupancy = rnd.between(1, room.capacity - 1);
        }
        total += room.occupancy;
    }
    // Lists each eligible room once per unit it may take, shuffles the list, and steps through it
    // until the total matches, so rooms with more to give are more likely to be chosen; it stops
    // early when the list runs out.
    auto adjust = [&](auto eligible, int step) {
        std::vector<size_t> places;
        for (size_t i = 0; i < rooms.size(); ++i) {
            for (int k = eligible(i); k > 0; --k)
                places.push_back(i);
        }
        rnd.shuffle(places);
        for (size_t s = 0; s < places.size() && total != residentCount; ++s) {
            rooms[places[s]].occupancy += step;
            total += step;
        }
    };
    if (total < residentCount) {
        // First fills partial and empty rooms up to one below capacity, so they do not become
        // full.
        adjust([&](size_t i) { return state[i] == Partial || state[i] == Empty ? rooms[i].capacity - 1 - rooms[i].occupancy : 0; }, +1);
        // Then fills any room below capacity up to its capacity.
        adjust([&](size_t i) { return rooms[i].occupancy < rooms[i].capacity ? rooms[i].capacity - rooms[i].occupancy : 0; }, +1);
        // Then adds one extra resident per room, in random order.
        adjust([&](size_t) { return 1; }, +1);
        // Whatever is still lacking goes to random rooms, so the total always reaches
        // residentCount.
        while (total < residentCount) {
            ++rooms[size_t(rnd.below(int(rooms.size())))].occupancy;
            ++total;
        }
    } else if (total > residentCount) {
        // With too many, partial rooms lose residents first, down to empty, and then any room
        // does.
        adjust([&](size_t i) { return state[i] == Partial ? rooms[i].occupancy : 0; }, -1);
        adjust([&](size_t i) { return rooms[i].occupancy; }, -1);
    }

    // Residents: each room gets as many as its occupancy, of the room's gender; the table holds
    // them in the order they checked in.
    std::vector<Resident> residents;
    residents.reserve(size_t(residentCount));
    // Serials per entry year (2006 to 2008) and department keep student numbers unique.
    std::vector<int> serial(3 * size_t(departmentCount), 0);
    for (const Room &room : rooms) {
        // Each room gets exactly its occupancy, which keeps 已住人数 equal to the number of residents
        // listing that room.
        for (int k = 0; k < room.occupancy; ++k) {
            Resident r;
            const int yearIndex = rnd.below(3);
            const int year = 2006 + yearIndex;
            const int d = rnd.below(departmentCount);
            const int n = ++serial[size_t(yearIndex * departmentCount + d)];
            char no[48];
            std::snprintf(no, sizeof no, "%d%02d%04d", year, d + 1, n);
            r.studentNo = no;
            const bool male = room.gender == "男";
            r.name = personName(rnd, male);
            r.room = room.number;
            r.gender = room.gender;
            study(rnd, r, year, departments[size_t(d)], majors[size_t(d)]);
            char when[32];
            // Check-in falls on September 1 to 7 of the entry year, between 08:00 and 17:59.
            std::snprintf(when, sizeof when, "%d-09-%02d %02d:%02d:%02d", year, rnd.between(1, 7), rnd.between(8, 17),
                          rnd.below(60), rnd.below(60));
            r.checkIn = when;
            residents.push_back(std::move(r));
        }
    }
    // Sorting by check-in text puts rows in time order; the stable sort keeps same-moment
    // residents in room order.
    std::stable_sort(residents.begin(), residents.end(),
                     [](const Resident &a, const Resident &b) { return a.checkIn < b.checkIn; });
    // Two finished stays for every current one.
    const std::vector<PastStay> past = pastStays(rooms, residents, departments, majors, 2 * residents.size(), seed);

    Summary summary;
    Db db(target);
    // All inserts run in one transaction, so a throw before COMMIT leaves nothing committed.
    db.exec("BEGIN");
    {
        sqlite3_stmt *s = db.prepare("insert into 院系专业(院系分类,专业分类) values (?,?)");
        for (size_t d = 0; d < departments.size(); ++d) {
            std::string list;
            // Each major is followed by "|", so a department with majors A and B stores "A|B|".
            for (const std::string &m : majors[d])
                list += m + "|";
            bindText(s, 1, departments[d]);
            bindText(s, 2, list);
            db.run(s);
            summary.majors += int(majors[d].size());
        }
        sqlite3_finalize(s);
    }
    {
        sqlite3_stmt *s = db.prepare(
            "insert into 宿舍信息(宿舍号,可住人数,已住人数,宿舍设施,宿舍电话,网线端口,入住性别) values (?,?,?,?,?,?,?)");
        for (const Room &r : rooms) {
            bindText(s, 1, r.number);
            sqlite3_bind_int(s, 2, r.capacity);
            sqlite3_bind_int(s, 3, r.occupancy);
            bindText(s, 4, r.facilities);
            bindText(s, 5, r.telephone);
            bindText(s, 6, r.port);
            bindText(s, 7, r.gender);
            db.run(s);
            // Counted after the occupancy adjustment, so the counts reflect what is written.
            summary.fullRooms += r.occupancy == r.capacity;
            summary.overfullRooms += r.occupancy > r.capacity;
        }
        sqlite3_finalize(s);
    }
    {
        sqlite3_stmt *s = db.prepare("insert into 个人信息(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期) "
                                     "values (?,?,?,?,?,?,?,?,?)");
        for (const Resident &r : residents) {
            bindResident(s, r);
            db.run(s);
        }
        sqlite3_finalize(s);
    }
    {
        // The history table as the program makes it in a file that lacks it.
        for (const QString &statement : Sql::createHistoryTable())
            db.exec(statement.toStdString().c_str());
        // bindResident binds parameters 1 to 9; 10 and 11 take the end moment and the way of
        // leaving.
        sqlite3_stmt *s = db.prepare("insert into 住宿记录(学号,姓名,宿舍号,性别,院系,专业,班级,个人联系方式,入住日期,迁出日期,迁出方式) "
                                     "values (?,?,?,?,?,?,?,?,?,?,?)");
        for (const PastStay &p : past) {
            bindResident(s, p.who);
            bindText(s, 10, p.endedAt);
            bindText(s, 11, p.how);
            db.run(s);
        }
        sqlite3_finalize(s);
    }
    db.exec("COMMIT");
    summary.rooms = int(rooms.size());
    summary.residents = int(residents.size());
    summary.departments = int(departments.size());
    summary.pastStays = int(past.size());
    return summary;
}

} // namespace BenchData
