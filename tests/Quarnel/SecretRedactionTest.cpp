/*
 * Runs failing statements that carry secrets through a SQLite agent and checks what leaks into the
 * places an error is reported. The fixture starts the agent on a simulated machine with a
 * recording observer, which keeps what each error hands it and answers with a verdict that decides
 * how the failing call ends. The tests then search the recorded texts, the captured output and the
 * last-error file for the secret. A last test needs no database and checks the scrubbing function
 * directly on message and statement pairs.
 */
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Quarnel/DBErrorLog.h"
#include "Quarnel/QueryMaker.h"
#include "Quarnel/SQLiteAgent.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

class Recorder : public DBCheckObserver {
public:
    int32_t onError(int32_t, const Q7String& message, const Query& query) override {
        messages.push_back(message.toStdString());
        texts.push_back(query.text.toStdString());
        // Summed over all errors, so a total of zero proves that no reported query carried a
        // value.
        values += query.values.size();
        return verdict;
    }
    void onCheckBegin(DBConnectionSettings&) override {}
    void onCheckEnd(DBConnectionSettings&, bool) override {}
    void onRecoverBegin(DBConnectionSettings&) override {}
    void onRecoverEnd(DBConnectionSettings&, bool) override {}
    // Read at each error, so a test can change it after startup: under Raise the failing calls
    // throw, under Absorb they return false.
    int32_t verdict = Raise;
    std::vector<std::string> messages;
    std::vector<std::string> texts;
    size_t values = 0;
};

class SecretRedaction : public ::testing::Test {
protected:
    void SetUp() override {
        machine = wsi::testkit::MachineBuilder().folder(u"C:\\work").build();
        ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
        settings.dbType = 0;
        settings.database = Q7String(u"C:\\work\\secret.db");
        settings.openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        ASSERT_TRUE(agent.startup(0, settings, &maker, &observer));
    }
    void TearDown() override { agent.shutdown(); }

    // Members are destroyed in reverse order, so the agent goes before the observer and maker it
    // was given pointers to, and the machine goes last.
    std::unique_ptr<wsi::testkit::TestMachine> machine;
    DBConnectionSettings settings;
    QueryMaker maker{0};
    Recorder observer;
    SQLiteAgent agent;
};

// The engine quotes the text near a syntax error: the secret there reaches neither the output,
// the observer nor the last-error file.
TEST_F(SecretRedaction, AKeyTheEngineQuotesBackStaysHidden) {
    const char* secret = "sqlite-Secr3t";
    for (const char16_t* text : {u"PRAGMA key 'sqlite-Secr3t';", u"PRAGMA main.rekey 'sqlite-Secr3t'"}) {
        SCOPED_TRACE(Q7String(text).toStdString());
        // Only the messages start afresh, so that each round can count two, one per failing call;
        // the texts pile up and are searched again.
        observer.messages.clear();
        ::testing::internal::CaptureStdout();
        EXPECT_THROW(agent.executeDirectQuery(Query(Q7String(text))), Q7Exception);
        DBResultSet rows;
        EXPECT_THROW(agent.executeDirectTypeResultQuery(Query(Q7String(text)), &rows), Q7Exception);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(observer.messages.size(), 2u);
        // The message is the engine's, with the secret hidden.
        EXPECT_NE(observer.messages[1].find("syntax error"), std::string::npos) << observer.messages[1];
        EXPECT_NE(printed.find("syntax error"), std::string::npos) << printed;
        for (const std::string& told : observer.messages) EXPECT_EQ(told.find(secret), std::string::npos) << told;
        for (const std::string& told : observer.texts) EXPECT_EQ(told.find(secret), std::string::npos) << told;
        EXPECT_EQ(printed.find(secret), std::string::npos) << printed;
        const std::string entry = machine->readFile(u"C:\\work\\sqlite_last_error.txt");
        // The mask must be present, otherwise an empty or unwritten file would pass the next
        // check.
        EXPECT_NE(entry.find("***"), std::string::npos) << entry;
        EXPECT_EQ(entry.find(secret), std::string::npos) << entry;
    }
}

// A key bound to a statement (as ATTACH ... KEY ? takes it) never reaches the observer.
TEST_F(SecretRedaction, TheObserverGetsNoBoundValues) {
    observer.verdict = DBCheckObserver::Absorb;
    const std::string path = "C:\\work\\other.db";
    const std::string key = "bound-Secr3t";
    // The trailing word makes the statement fail to parse, so nothing is attached and the error is
    // reported while the query still holds both values.
    Query attach(Q7String(u"ATTACH ? AS other KEY ? garbage;"));
    attach.values.emplace_back(path.data(), static_cast<uint32_t>(path.size()), QueryValue::Text);
    attach.values.emplace_back(key.data(), static_cast<uint32_t>(key.size()), QueryValue::Text);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(agent.executeDirectBlobQuery(attach));
    ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(observer.texts.empty());
    EXPECT_EQ(observer.texts.back(), "ATTACH ? AS other KEY ? garbage;");
    EXPECT_EQ(observer.values, 0u);
}

TEST(ScrubbedMessage, HidesEverySecretOfTheStatement) {
    // The first case has a doubled quote inside the literal, and all of 'pw''s' must become one
    // mask. In the second the message's own outer quotes stay around the mask. The third shows
    // that a literal in an ordinary SELECT is left readable.
    struct Case {
        const char16_t* message;
        const char16_t* statement;
        const char16_t* scrubbed;
    } cases[] = {
        {u"near \"'pw''s'\": syntax error", u"PRAGMA key 'pw''s'", u"near \"***\": syntax error"},
        {u"near 'PASSWORD 'Tr1cky'' at line 1", u"GRANT ALL ON *.* TO u PASSWORD 'Tr1cky'",
         u"near 'PASSWORD ***' at line 1"},
        {u"near 'x' at line 1", u"SELECT 'x'", u"near 'x' at line 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrubbedMessage(Q7String(c.message), Q7String(c.statement)), Q7String(c.scrubbed))
            << Q7String(c.message).toStdString();
}

}  // namespace
