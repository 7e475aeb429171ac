/*
 * Turns UTC seconds into a zone's local offset and calendar date, working from a zone database
 * file or a POSIX rule string. A lookup by name checks the name, reads the TZif file once and
 * keeps the zone in a mutex-guarded table for the life of the process. Offsets come from a binary
 * search over the file's recorded transitions, and from the closing rule once the last of them is
 * reached. A zone built directly from a rule has no transitions and answers from the rule alone.
 */
#include "timezone.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tillwise {

namespace {

constexpr std::int64_t kDay = 86400;

// Rounds down where C++ division truncates toward zero. For -1 / 86400 the quotient is 0 and the
// remainder -1; the signs differ, so the result is -1, the day before the epoch.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Days since 1970-01-01, negative before it. Callers pass only the first of a month from 1 to 12,
// so the date is valid.
std::int64_t daysFromCivil(int year, unsigned month, unsigned day)
{
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}}
        .time_since_epoch()
        .count();
}

bool isLeap(int year)
{
    return std::chrono::year{year}.is_leap();
}

// Failures in reading a rule or file end here as a runtime_error, which the file loader catches to
// add the zone's name.
[[noreturn]] void unreadable(const std::string &what)
{
    throw std::runtime_error(what);
}

} // namespace

// --- POSIX TZ rules ---------------------------------------------------------------------------

struct TimeZone::Rule
{
    struct When
    {
        enum Kind
        {
            JulianNoLeap, // Jn: 1..365, 29 February never counted
            Julian,       // n: 0..365
            MonthWeekDay, // Mm.w.d
        } kind = MonthWeekDay;
        int day = 0, month = 0, week = 0, weekday = 0;
        // Stays at two o'clock when the rule gives no time. It may be negative or exceed a day,
        // which moves the change to a neighbouring date.
        std::int64_t time = 2 * 3600; // local wall time of the change
    };

    // The sign is the reverse of the rule text: "IST-5:30" gives 19800.
    std::int64_t stdOffset = 0; // seconds east of UTC
    bool hasDst = false;
    // The whole offset from UTC, not an addition to the standard one; used only when hasDst is
    // set.
    std::int64_t dstOffset = 0;
    When start, end;

    /// Local seconds since the epoch (midnight of the epoch day, local) of `w` in `year`.
    static std::int64_t localMoment(const When &w, int year)
    {
        std::int64_t day = 0;
        switch (w.kind) {
        case When::JulianNoLeap:
            // J60 is 1 March in every year. A common year gives 60 - 1 = 59 days after 1 January;
            // a leap year needs one more to pass 29 February.
            day = daysFromCivil(year, 1, 1) + w.day - 1 + (isLeap(year) && w.day >= 60 ? 1 : 0);
            break;
        case When::Julian:
            day = daysFromCivil(year, 1, 1) + w.day;
            break;
        case When::MonthWeekDay: {
            const std::int64_t first = daysFromCivil(year, w.month, 1);
            // 1970-01-01 was a Thursday (4).
            const int firstWeekday = static_cast<int>(((first % 7) + 7 + 4) % 7);
            // M3.2.0 in 2024: 1 March is a Friday (5), so (0 - 5 + 7) % 7 = 2 days lead to the
            // first Sunday and 7 more to 10 March.
            day = first + (w.weekday - firstWeekday + 7) % 7 + (w.week - 1) * 7;
            const unsigned next = w.month == 12 ? 1 : w.month + 1;
            const std::int64_t monthEnd = daysFromCivil(w.month == 12 ? year + 1 : year, next, 1);
            // M10.5.0 in 2024 first lands on 3 November, 33 days after 1 October, and steps back
            // to 27 October.
            while (day >= monthEnd) // week 5 means the last such weekday of the month
                day -= 7;
            break;
        }
        }
        return day * kDay + w.time;
    }

    [[nodiscard]] std::int64_t offsetAt(std::int64_t utc) const
    {
        if (!hasDst)
            return stdOffset;
        // The rule's dates are local, so the year is taken in standard time, not UTC.
        const int year = utcDate(utc + stdOffset).year;
        // Each change is written in the wall time in force just before it: the start in standard
        // time, the end in daylight time. Hence the different offsets subtracted.
        const std::int64_t startUtc = localMoment(start, year) - stdOffset;
        const std::int64_t endUtc = localMoment(end, year) - dstOffset;
        // South of the equator daylight time runs over the new year, so the start falls after the
        // end within one year; summer is then whatever lies outside end to start. The instant of a
        // change already has the new offset.
        const bool summer = startUtc < endUtc ? (startUtc <= utc && utc < endUtc)
                                              : !(endUtc <= utc && utc < startUtc);
        return summer ? dstOffset : stdOffset;
    }
};

namespace {

// Reads a rule from left to right in a single pass. It keeps only a view, so the text must outlive
// the reader.
class RuleReader
{
public:
    explicit RuleReader(std::string_view text) : m_text(text) {}

    TimeZone::Rule read()
    {
        TimeZone::Rule rule;
        name();
        // POSIX counts offsets positive to the west, hence the minus.
        rule.stdOffset = -clock(24);
        if (atEnd())
            return rule;
        rule.hasDst = true;
        name();
        // Daylight time is one hour ahead of standard time unless the rule states its own offset.
        rule.dstOffset = rule.stdOffset + 3600;
        if (!atEnd() && peek() != ',')
            rule.dstOffset = -clock(24);
        if (atEnd()) {
            // POSIX leaves the dates to the implementation; the usual choice is the US rule.
            rule.start = {TimeZone::Rule::When::MonthWeekDay, 0, 3, 2, 0, 2 * 3600};
            // The fields are kind, day, month, week, weekday and time: the first Sunday of
            // November, after a start on the second Sunday of March.
            rule.end = {TimeZone::Rule::When::MonthWeekDay, 0, 11, 1, 0, 2 * 3600};
            return rule;
        }
        expect(',');
        rule.start = when();
        expect(',');
        rule.end = when();
        // Leftover text fails the whole rule instead of being ignored.
        if (!atEnd())
            fail();
        return rule;
    }

private:
    [[noreturn]] void fail() const
    {
        unreadable("unreadable time zone rule \"" + std::string(m_text) + "\"");
    }
    [[nodiscard]] bool atEnd() const { return m_at >= m_text.size(); }
    [[nodiscard]] char peek() const { return atEnd() ? '\0' : m_text[m_at]; }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    void expect(char c)
    {
        if (peek() != c)
            fail();
        ++m_at;
    }

    // Checks and skips an abbreviation without storing it. The bracketed form, such as <+0530>,
    // admits digits and signs; both forms need at least three characters.
    void name()
    {
        if (peek() == '<') {
            const size_t close = m_text.find('>', m_at);
            if (close == std::string_view::npos || close - m_at < 4)
                fail();
            m_at = close + 1;
            return;
        }
        const size_t begin = m_at;
        while (!atEnd() && ((peek() >= 'A' && peek() <= 'Z') || (peek() >= 'a' && peek() <= 'z')))
            ++m_at;
        if (m_at - begin < 3)
            fail();
    }

    // Needs at least one digit and stops after maxDigits, leaving any further digit for the next
    // step to reject.
    std::int64_t number(int maxDigits)
    {
        if (!isDigit(peek()))
            fail();
        std::int64_t value = 0;
        for (int n = 0; n < maxDigits && isDigit(peek()); ++n)
            value = value * 10 + (m_text[m_at++] - '0');
        return value;
    }

    /// [+-]hh[:mm[:ss]] in seconds; hours up to `maxHours`.
    std::int64_t clock(int maxHours)
    {
        int sign = 1;
        if (peek() == '+' || peek() == '-')
            sign = m_text[m_at++] == '-' ? -1 : 1;
        const std::int64_t hours = number(3);
        if (hours > maxHours)
            fail();
        std::int64_t seconds = hours * 3600;
        // Minutes, then seconds, each optional: "5:30" gives 18000 + 30 * 60 = 19800.
        for (std::int64_t scale : {60, 1}) {
            if (peek() != ':')
                break;
            ++m_at;
            const std::int64_t part = number(2);
            if (part > 59)
                fail();
            seconds += part * scale;
        }
        return sign * seconds;
    }

    TimeZone::Rule::When when()
    {
        using When = TimeZone::Rule::When;
        When w;
        if (peek() == 'J') {
            ++m_at;
            w.kind = When::JulianNoLeap;
            w.day = static_cast<int>(number(3));
            if (w.day < 1 || w.day > 365)
                fail();
        } else if (peek() == 'M') {
            ++m_at;
            w.kind = When::MonthWeekDay;
            w.month = static_cast<int>(number(2));
            expect('.');
            w.week = static_cast<int>(number(1));
            expect('.');
            w.weekday = static_cast<int>(number(1));
            // Weekdays count from 0 for Sunday. The month must be checked here because the date
            // arithmetic relies on it.
            if (w.month < 1 || w.month > 12 || w.week < 1 || w.week > 5 || w.weekday > 6)
                fail();
        } else {
            w.kind = When::Julian;
            w.day = static_cast<int>(number(3));
            if (w.day > 365)
                fail();
        }
        if (peek() == '/') {
            ++m_at;
            w.time = clock(167); // RFC 8536 allows -167..167 hours
        }
        return w;
    }

    std::string_view m_text;
    size_t m_at = 0;
};

// --- TZif files (RFC 8536) --------------------------------------------------------------------

class Bytes
{
public:
    explicit Bytes(const std::string &data) : m_data(data) {}
    void need(size_t count) const
    {
        // Subtracting after the first test avoids the wraparound that m_at + count could suffer.
        if (count > m_data.size() || m_at > m_data.size() - count)
            unreadable("the time zone file is cut short");
    }
    std::int64_t integer(int size)
    {
        need(static_cast<size_t>(size));
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | static_cast<unsigned char>(m_data[m_at++]);
        // Four-byte values are signed: FF FF FF FF must become -1, not 4294967295. Single bytes
        // stay 0 to 255.
        if (size == 4)
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        return static_cast<std::int64_t>(value);
    }
    std::uint8_t byte() { return static_cast<std::uint8_t>(integer(1)); }
    void skip(size_t count)
    {
        need(count);
        m_at += count;
    }
    [[nodiscard]] size_t at() const { return m_at; }
    [[nodiscard]] const std::string &data() const { return m_data; }

private:
    const std::string &m_data;
    size_t m_at = 0;
};

struct Counts
{
    size_t isut, isstd, leap, time, type, chars;
};

// Consumes the 44-byte header and leaves the cursor on the first byte of its data block.
Counts header(Bytes &in)
{
    in.need(44);
    if (in.data().compare(in.at(), 4, "TZif") != 0)
        unreadable("not a TZif time zone file");
    in.skip(20);
    Counts c{};
    // The order is that of the file and must not change.
    for (size_t *field : {&c.isut, &c.isstd, &c.leap, &c.time, &c.type, &c.chars}) {
        // The cap bounds the vectors, which are sized from these counts before their data is read.
        const std::int64_t value = in.integer(4);
        if (value < 0 || value > 1'000'000)
            unreadable("the time zone file has implausible counts");
        *field = static_cast<size_t>(value);
    }
    // The loader takes the first type as the initial offset, so there must be one.
    if (c.type == 0)
        unreadable("the time zone file lists no local time types");
    return c;
}

std::string zoneDirectory()
{
    const char *dir = std::getenv("TZDIR");
    return dir && *dir ? dir : "/usr/share/zoneinfo";
}

} // namespace

// The name becomes part of a file path, so only plain segments of letters, digits, '_', '-' and
// '+' pass, 64 characters at most.
bool isZoneName(std::string_view name)
{
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/')
        return false;
    size_t segment = 0;
    // Runs one step past the end so that the last segment is checked like the others.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            const std::string_view part = name.substr(segment, i - segment);
            if (part.empty() || part == "." || part == "..")
                return false;
            segment = i + 1;
            continue;
        }
        const char c = name[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '+';
        if (!ok)
            return false;
    }
    return true;
}

CivilDate utcDate(std::int64_t utc)
{
    using namespace std::chrono;
    const year_month_day ymd{sys_days{days{floorDiv(utc, kDay)}}};
    return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
            static_cast<unsigned>(ymd.day())};
}

std::shared_ptr<const TimeZone> TimeZone::fromRule(const std::string &name, std::string_view rule)
{
    auto zone = std::shared_ptr<TimeZone>(new TimeZone);
    zone->m_name = name;
    zone->m_rule = std::make_shared<const Rule>(RuleReader(rule).read());
    return zone;
}

// Throws runtime_error for a bad name or file. Failures are not kept, so a later call tries again;
// a loaded zone is not read again.
std::shared_ptr<const TimeZone> TimeZone::locate(const std::string &name)
{
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const TimeZone>> loaded;
    {
        std::lock_guard lock(mutex);
        if (const auto it = loaded.find(name); it != loaded.end())
            return it->second;
    }
    if (!isZoneName(name))
        unreadable("\"" + name + "\" is not a time zone name such as Asia/Kolkata");

    std::ifstream file(zoneDirectory() + "/" + name, std::ios::binary);
    if (!file)
        unreadable("the time zone database has no zone \"" + name + "\"");
    std::string data;
    // Real zone files are a few KiB; the bound keeps a wrong path from reading a huge file.
    data.resize(256 * 1024);
    file.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<size_t>(file.gcount()));

    auto zone = std::shared_ptr<TimeZone>(new TimeZone);
    zone->m_name = name;
    try {
        Bytes in(data);
        Counts c = header(in);
        const char version = data[4];
        int timeSize = 4;
        // A transition takes 4 bytes of time and 1 of type, a type 6 bytes, and a leap second 8 in
        // the first block but 12 in the second.
        if (version >= '2') {
            // The first block is for old readers; the second has 64-bit times and a footer.
            in.skip(c.time * 5 + c.type * 6 + c.chars + c.leap * 8 + c.isstd + c.isut);
            c = header(in);
            timeSize = 8;
        }
        std::vector<std::int64_t> times(c.time);
        for (auto &t : times)
            t = in.integer(timeSize);
        std::vector<std::uint8_t> kinds(c.time);
        for (auto &k : kinds)
            k = in.byte();
        std::vector<std::int32_t> offsets(c.type);
        for (auto &o : offsets) {
            o = static_cast<std::int32_t>(in.integer(4));
            in.skip(2); // is-DST flag and abbreviation index
        }
        in.skip(c.chars + c.leap * static_cast<size_t>(timeSize + 4) + c.isstd + c.isut);
        // The offset lookup indexes by type and searches by time, so both are checked before the
        // lists are stored.
        for (size_t i = 0; i < times.size(); ++i) {
            if (kinds[i] >= offsets.size() || (i > 0 && times[i] <= times[i - 1]))
                unreadable("the time zone file lists transitions out of order");
        }
        zone->m_transitions = std::move(times);
        for (std::uint8_t k : kinds)
            zone->m_offsetAfter.push_back(offsets[k]);
        zone->m_initialOffset = offsets[0];
        // The footer is a rule between two newlines. When it is empty, the last transition's
        // offset holds from then on.
        if (version >= '2' && in.at() < data.size() && data[in.at()] == '\n') {
            const size_t begin = in.at() + 1;
            const size_t end = data.find('\n', begin);
            if (end == std::string::npos)
                unreadable("the time zone file's closing rule is cut short");
            if (end > begin)
                zone->m_rule = std::make_shared<const Rule>(
                    RuleReader(data.substr(begin, end - begin)).read());
        }
    } catch (const std::runtime_error &e) {
        unreadable("time zone \"" + name + "\": " + e.what());
    }

    // The file was read without the lock, so another thread may have stored the same zone
    // meanwhile; emplace keeps the first and both callers share it.
    std::lock_guard lock(mutex);
    return loaded.emplace(name, std::move(zone)).first->second;
}

std::int64_t TimeZone::offsetAt(std::int64_t utc) const
{
    if (m_transitions.empty())
        return m_rule ? m_rule->offsetAt(utc) : m_initialOffset;
    if (utc < m_transitions.front())
        return m_initialOffset;
    if (utc >= m_transitions.back() && m_rule)
        return m_rule->offsetAt(utc);
    // Finds the first transition later than utc; the one before it is in force. The test against
    // the front guarantees there is one.
    const auto after = std::upper_bound(m_transitions.begin(), m_transitions.end(), utc);
    return m_offsetAfter[static_cast<size_t>(after - m_transitions.begin()) - 1];
}

// Shifts to local seconds and reads them as if UTC: 1704047400 is 18:30 on 31 December 2023, and
// adding 19800 gives 1 January 2024.
CivilDate TimeZone::dateAt(std::int64_t utc) const
{
    return utcDate(utc + offsetAt(utc));
}

} // namespace tillwise
