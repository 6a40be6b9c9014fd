/*
 * Builds project folders with real SQLite databases in a temporary data directory, then checks
 * both what get_writing_stats returns and which session rows it leaves behind. The fixture fixes
 * the time zone and the wall clock, because the week, the month and "today" are local calendar
 * dates. A test plants its projects first, then calls stats(), and reads the database again only
 * after that call, since the call itself prunes old rows.
 */
#include "project/writing_stats.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "infra/json/codec.hpp"
#include "infra/paths.hpp"
#include "infra/sqlite.hpp"
#include "infra/time_format.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/project_db.hpp"
#include "project/projects.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The result is a UTC instant, not a local time: 5h on 2025-03-03 is still 19:00 on 2025-03-02 in
// the fixture's zone.
Clock::WallTime utc(std::chrono::year_month_day day, std::chrono::minutes time) {
    return std::chrono::sys_days(day) + time;
}

// TZ for the life of the object; the C library rereads it on both ends.
class ScopedTimeZone {
public:
    // The body runs after m_env has set TZ, so this tzset() picks up the new zone.
    explicit ScopedTimeZone(const char* zone) : m_env("TZ", zone) { tzset(); }

private:
    // Members are destroyed in reverse order of declaration, so this one must stay above m_env.
    // The other way round, tzset() would run while the test's zone is still set and the C library
    // would keep it.
    struct Reread {
        ~Reread() { tzset(); }
    } m_reread;  // destroyed after m_env has restored the old value
    testing::ScopedEnv m_env;
};

// The date is a local calendar day written as YYYY-MM-DD, so the order of the texts is the order
// of the days.
struct SessionRow {
    const char* file_path;
    const char* date;
    std::int64_t words;
};

class WritingStatsTest : public ::testing::Test {
protected:
    // A project folder with project.json (updated at `updated_at`) and, when
    // asked, its database.
    void make_project(const std::string& id, Clock::WallTime updated_at, bool with_db = true) {
        fs::create_directories(paths::project_dir(id));
        const std::string when = rfc3339_utc(updated_at);
        // ASSERT_TRUE leaves only this helper. The failure is recorded, but the calling test
        // carries on.
        ASSERT_TRUE(save_project_metadata({id, "u1", "Project " + id, when, when}));
        if (with_db) {
            ASSERT_TRUE(init_project_db(id));
        }
    }
    // Opens a connection of its own and closes it on return, so none of these is still open when
    // the statistics are read.
    static void add_rows(const fs::path& db_path, const std::vector<SessionRow>& rows) {
        auto db = sqlite::Connection::open(db_path);
        ASSERT_TRUE(db);
        // A database made by a plain open, as for the "no-record" project, has no tables yet.
        ASSERT_TRUE(ensure_writing_sessions_table(*db));
        for (const SessionRow& row : rows) {
            // Every planted row has the same created_at, so only the date column can decide which
            // window it falls in.
            ASSERT_TRUE(db->execute(
                "INSERT INTO writing_sessions (file_path, date, words_added, created_at) "
                "VALUES (?1, ?2, ?3, '2025-01-01T00:00:00+00:00')",
                row.file_path, row.date, row.words));
        }
    }
    // Duplicates are kept: two rows of one day give two entries, which lets a test see exactly
    // which rows the prune left.
    static std::vector<std::string> stored_dates(std::string_view id) {
        auto db = sqlite::Connection::open(paths::project_db_path(id));
        EXPECT_TRUE(db);
        auto select = db->prepare("SELECT date FROM writing_sessions ORDER BY date");
        EXPECT_TRUE(select);
        std::vector<std::string> dates;
        while (select->step() == sqlite::Step::Row) dates.push_back(select->column_text(0));
        return dates;
    }
    WritingStats stats() { return get_writing_stats(m_dirty, m_clock); }

    // UTC-10: in the evening the local date is a day behind the UTC date.
    ScopedTimeZone m_zone{"<-10>10"};
    // The order of these members matters: m_env reads the path of m_data, and m_dirty is built
    // from m_clock. On the way out the variable is restored before the folder object goes.
    testing::TempDir m_data;
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    ManualClock m_clock{utc(std::chrono::year{2025} / 3 / 3, 5h)};  // local 2025-03-02 19:00
    DirtyTimestamps m_dirty{m_clock};
};

// The list still holds all seven days, oldest first, with zeros. It ends on 2025-03-02, the local
// date, although the UTC date is already 2025-03-03. Comparing the text also fixes the order of
// the keys and the null for last_edited_at.
TEST_F(WritingStatsTest, WithoutProjectsFolderEverythingIsZero) {
    EXPECT_EQ(json::to_text(stats()),
              R"({"words_this_week":0,"words_this_month":0,"files_edited_today":0,)"
              R"("last_edited_at":null,"daily_word_counts":[{"date":"2025-02-24","words":0},)"
              R"({"date":"2025-02-25","words":0},{"date":"2025-02-26","words":0},)"
              R"({"date":"2025-02-27","words":0},{"date":"2025-02-28","words":0},)"
              R"({"date":"2025-03-01","words":0},{"date":"2025-03-02","words":0}]})");
}

struct WindowCase {
    const char* name;
    Clock::WallTime now;
    std::vector<SessionRow> rows;
    // Sum over the seven local days that end today.
    std::int64_t week;
    // Sum from the first of the local month up to today.
    std::int64_t month;
    std::int64_t files_today;
    std::vector<DailyWordCount> daily;
    std::vector<std::string> kept;  // dates left after the prune
};

class WritingStatsWindows : public WritingStatsTest,
                            public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WritingStatsWindows, SumsPrunesAndListsTheWeek) {
    const WindowCase& c = GetParam();
    // The clock is set before stats() because every window is counted back from it.
    m_clock.set_wall(c.now);
    make_project("p1", c.now);
    add_rows(paths::project_db_path("p1"), c.rows);

    const WritingStats result = stats();
    EXPECT_EQ(result.words_this_week, c.week);
    EXPECT_EQ(result.words_this_month, c.month);
    EXPECT_EQ(result.files_edited_today, c.files_today);
    EXPECT_EQ(result.daily_word_counts, c.daily);
    // Read after stats(), which is what removes the old rows.
    EXPECT_EQ(stored_dates("p1"), c.kept);
}

// Rows are kept from the earlier of the two window starts. In the first case the week starts on
// 02-24 and the month on 03-01, so only 02-23 goes; the week is 80+40+20+10 = 150 and the month
// 20+10 = 30. In the second the month starts first, so 02-28 goes; the week is 5+6+7 = 18, and 11
// and 13 bring the month to 42.
INSTANTIATE_TEST_SUITE_P(
    Dates, WritingStatsWindows,
    ::testing::Values(
        // Local today 2025-03-02: the month began after the week did.
        WindowCase{"EarlyInTheMonth",
                   utc(std::chrono::year{2025} / 3 / 3, 5h),
                   {{"a.md", "2025-03-02", 10},
                    {"b.md", "2025-03-01", 20},
                    {"a.md", "2025-02-25", 40},
                    {"c.md", "2025-02-24", 80},
                    {"d.md", "2025-02-23", 160}},
                   150,
                   30,
                   1,
                   {{"2025-02-24", 80},
                    {"2025-02-25", 40},
                    {"2025-02-26", 0},
                    {"2025-02-27", 0},
                    {"2025-02-28", 0},
                    {"2025-03-01", 20},
                    {"2025-03-02", 10}},
                   {"2025-02-24", "2025-02-25", "2025-03-01", "2025-03-02"}},
        // Local today 2025-03-20: older days of the month count for the month only.
        WindowCase{"LateInTheMonth",
                   utc(std::chrono::year{2025} / 3 / 21, 5h),
                   {{"a.md", "2025-03-20", 5},
                    {"b.md", "2025-03-20", 6},
                    {"b.md", "2025-03-14", 7},
                    {"c.md", "2025-03-13", 11},
                    {"d.md", "2025-03-01", 13},
                    {"e.md", "2025-02-28", 17}},
                   18,
                   42,
                   2,
                   {{"2025-03-14", 7},
                    {"2025-03-15", 0},
                    {"2025-03-16", 0},
                    {"2025-03-17", 0},
                    {"2025-03-18", 0},
                    {"2025-03-19", 0},
                    {"2025-03-20", 11}},
                   {"2025-03-01", "2025-03-13", "2025-03-14", "2025-03-20", "2025-03-20"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(WritingStatsTest, MergesProjectsAndSkipsWhatIsNotAProject) {
    make_project("p1", utc(std::chrono::year{2025} / 3 / 1, 10h));
    make_project("p2", utc(std::chrono::year{2025} / 2 / 1, 10h));
    add_rows(paths::project_db_path("p1"),
             {{"a.md", "2025-03-02", 3}, {"b.md", "2025-03-02", 4}, {"a.md", "2025-03-01", 1}});
    add_rows(paths::project_db_path("p2"), {{"a.md", "2025-03-02", 5}, {"a.md", "2025-03-01", 6}});

    // The latest edit, but no database: it competes for last_edited_at only.
    make_project("no-db", utc(std::chrono::year{2025} / 3 / 2, 8h), /*with_db=*/false);
    // A database but no project.json: counted all the same.
    fs::create_directories(paths::project_studio_dir("no-record"));
    add_rows(paths::project_db_path("no-record"), {{"z.md", "2025-03-02", 100}});
    // Neither of these is a project.
    testing::write_file(paths::projects_dir() / "stray.txt", "");
    // The byte 0xFF never occurs in UTF-8. Its row has 1000 words, so counting this folder by
    // mistake would show at once in the sums.
    const std::string not_utf8 = "bad\xff";
    fs::create_directories(paths::project_studio_dir(not_utf8));
    add_rows(paths::project_db_path(not_utf8), {{"x.md", "2025-03-02", 1000}});

    const WritingStats result = stats();
    // p1 gives 3+4+1 = 8, p2 gives 5+6 = 11 and "no-record" gives 100. All the dates lie in March,
    // so the month has the same sum.
    EXPECT_EQ(result.words_this_week, 119);
    EXPECT_EQ(result.words_this_month, 119);
    EXPECT_EQ(result.files_edited_today, 4);  // a.md counts once per project
    EXPECT_EQ(result.last_edited_at, "2025-03-02T08:00:00+00:00");
    // The last entry is today, 3+4+5+100 = 112, and index 5 is the day before, 1+6 = 7.
    EXPECT_EQ(result.daily_word_counts.back(), (DailyWordCount{"2025-03-02", 112}));
    EXPECT_EQ(result.daily_word_counts[5], (DailyWordCount{"2025-03-01", 7}));
    // Opening a missing SQLite file can create it, so this checks that reading the statistics left
    // no database behind.
    EXPECT_FALSE(fs::exists(paths::project_db_path("no-db")));
}

// A save holding the database when the statistics are read delays them; it
// never makes the project count for nothing.
TEST_F(WritingStatsTest, AProjectASaveHoldsBusyIsStillCounted) {
    make_project("p1", m_clock.now());
    add_rows(paths::project_db_path("p1"), {{"a.md", "2025-03-02", 10}});

    auto db = sqlite::Connection::open(paths::project_db_path("p1"));
    ASSERT_TRUE(db);
    // The lock stays with the connection until it closes, readers shut out.
    ASSERT_TRUE(db->exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"));
    // This row stays invisible to other connections until COMMIT, so a total of 15 proves that the
    // reader waited for the save.
    ASSERT_TRUE(
        db->exec("INSERT INTO writing_sessions (file_path, date, words_added, created_at) "
                 "VALUES ('b.md', '2025-03-02', 5, '2025-03-03T05:00:00+00:00')"));
    // The save ends 300 ms later: it commits and closes, which lets the readers in.
    auto saving = std::async(std::launch::async, [held = std::move(*db)]() mutable {
        // Moving the connection into a local closes it when the lambda returns. Left in the
        // capture, it would live as long as the stored task and could keep the lock.
        sqlite::Connection save = std::move(held);
        std::this_thread::sleep_for(300ms);
        return save.exec("COMMIT").has_value();
    });
    // Runs while the other thread still sleeps on the lock; get() below then waits for that thread
    // and tells whether the commit worked.
    const WritingStats result = stats();
    EXPECT_TRUE(saving.get());
    EXPECT_EQ(result.words_this_week, 15);
    EXPECT_EQ(result.files_edited_today, 2);
}

// None of the three has a database, as last_edited_at needs only project.json.
TEST_F(WritingStatsTest, LastEditedAtComparesTheTextsByteWise) {
    const auto base = utc(std::chrono::year{2025} / 3 / 1, 10h);
    make_project("whole", base, false);
    make_project("millis", base + 500ms, false);
    make_project("micros", base + 500'001us, false);
    // "+" sorts before the digits and ".", so more fraction digits win.
    EXPECT_EQ(stats().last_edited_at, "2025-03-01T10:00:00.500001+00:00");
}

TEST_F(WritingStatsTest, PendingActivityIsFlushedFirst) {
    make_project("p1", utc(std::chrono::year{2025} / 1 / 1, 0h));
    m_dirty.mark_dirty("p1");  // bumped at once
    m_clock.advance(10s);
    // This mark has not reached project.json yet, so without a flush stats() would report the time
    // of the first mark, ten seconds too early.
    m_dirty.mark_dirty("p1");  // throttled: left for the flush
    EXPECT_EQ(stats().last_edited_at, rfc3339_utc(m_clock.now()));
}

TEST_F(WritingStatsTest, SeriesKeepsEveryCalendarDayAcrossADaylightSavingChange) {
    // Central Europe gains summer time on 2025-03-30; 00:30 local on the 31st
    // is less than 24 hours after 00:30 on the 30th.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // 22:30 UTC is 00:30 on the 31st in summer time. Going back 24 hours from there lands on 23:30
    // of the 29th, so a series stepped in hours would miss the 30th.
    m_clock.set_wall(utc(std::chrono::year{2025} / 3 / 30, 22h + 30min));
    make_project("p1", m_clock.now());
    add_rows(paths::project_db_path("p1"), {{"a.md", "2025-03-30", 9}, {"a.md", "2025-03-25", 2}});

    const WritingStats result = stats();
    std::vector<std::string> dates;
    for (const DailyWordCount& day : result.daily_word_counts) dates.push_back(day.date);
    EXPECT_EQ(dates,
              (std::vector<std::string>{"2025-03-25", "2025-03-26", "2025-03-27", "2025-03-28",
                                        "2025-03-29", "2025-03-30", "2025-03-31"}));
    EXPECT_EQ(result.daily_word_counts[5].words, 9);
    // 9 + 2: the 25th is the first day of the window and still counts.
    EXPECT_EQ(result.words_this_week, 11);
}

}  // namespace
}  // namespace tolvane::project
