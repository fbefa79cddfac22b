/*
 * Checks the look-ups that turn login failure reasons, disconnect reasons, connection error kinds
 * and rights into text ids or finished texts. Hand-picked cases pin exact results. For the three
 * look-ups that return ids, a sweep over a range of codes then counts the mapped ones and hands
 * their ids to expectWorded, which looks in the string table. Results can depend on the global
 * productIdentity and on the language, so a test sets these before the calls that rely on them.
 */
#include <gtest/gtest.h>

#include "AuditLogTestSupport.h"
#include "auditlog/AuditLogTextTables.h"

using namespace Morv;

namespace {

class AuditLogTextTables : public Morv::testing::AuditLogTextTest {};

// A look-up's id names a text this build has a wording for.
void expectWorded(int32_t id) {
    // These two checks guard the array index below. A failed ASSERT leaves only this helper, so
    // the caller's sweep goes on with the next code.
    ASSERT_GE(id, 0);
    ASSERT_LT(static_cast<uint32_t>(id), stringTableTextCount);
    const Q7String text(stringTables[17][id]);
    // An id without wording would read as its own number in brackets, for example "[478]" for 478.
    EXPECT_NE(text, Q7String().format(u"[%d]", id)) << "id " << id << " has no wording";
}

TEST_F(AuditLogTextTables, LoginFailureReasons) {
    struct Case {
        uint32_t reason;
        int32_t id;
        const char16_t* english;
    };
    // Reasons 11 and 12 share id 478, while 64 has the same words under its own id 5321. A null
    // text marks a reason without a row, for which there is nothing to read from the table.
    const Case cases[] = {
        {11, 478, u"Invalid User ID or Password."},
        {12, 478, u"Invalid User ID or Password."},
        {1, 227, u"Invalid product version."},
        {29, 7109, u"Entra ID Login Failed"},
        {64, 5321, u"Invalid User ID or Password."},
        {80, 5330, u"Unknown Error"},
        {0, -1, nullptr},
        {24, -1, nullptr},
        {81, -1, nullptr},
        {0xffffffffu, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(loginFailureTextId(c.reason), c.id);
        if (c.english) {
            EXPECT_EQ(english(c.id), Q7String(c.english));
        }
    }
    int32_t rows = 0;
    for (uint32_t reason = 0; reason <= 200; ++reason) {
        const int32_t id = loginFailureTextId(reason);
        if (id == -1) continue;
        ++rows;
        expectWorded(id);
    }
    // Adding or removing a reason from 0 to 200 in the look-up changes this count.
    EXPECT_EQ(rows, 30);
}

TEST_F(AuditLogTextTables, ConnectionEndReasons) {
    struct Case {
        int32_t reason;
        int32_t defaultId;
        int32_t id;
    };
    // The second number is the answer for a reason without a row: 9 gives 489 or 7, whichever was
    // passed, while 25 gives 1085 in spite of the default.
    const Case cases[] = {
        {9, 489, 489}, {9, 7, 7}, {25, 489, 1085}, {1, 489, 479}, {40, 489, 7371}, {1000, 489, 3496},
        {1069, 489, 6108}, {1102, 489, 3994}, {2008, 489, 3996}, {10002, 489, 144}, {-1, 489, 489}, {0, -5, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(disconnectReasonTextId(c.reason, c.defaultId), c.id);
        // Leaving the default out must mean 489.
        if (c.defaultId == 489) {
            EXPECT_EQ(disconnectReasonTextId(c.reason), c.id);
        }
    }
    EXPECT_EQ(english(disconnectReasonTextId(9)), Q7String(u"Disconnected"));
    EXPECT_EQ(english(disconnectReasonTextId(25)), Q7String(u"You do not have authority."));
    int32_t rows = 0;
    for (int32_t reason = -10; reason <= 11000; ++reason) {
        // With -1 as the default, an unmapped reason can be told from a mapped one; 489 could be
        // either.
        const int32_t id = disconnectReasonTextId(reason, -1);
        if (id == -1) continue;
        ++rows;
        expectWorded(id);
    }
    EXPECT_EQ(rows, 62);
}

TEST_F(AuditLogTextTables, ConnectionErrorKinds) {
    // Fixed before the calls because the expected names below are built for identity 0.
    productIdentity.oemCode = 0;
    const Q7String service(nameServiceKindName(0));
    const Q7String server = Q7String().format(u"%@ Server", &service);
    struct Case {
        int32_t kind;
        Q7String text;
    };
    // Kinds without a text of their own, such as 0, 206 and -1, fall back to "Network Error".
    // Kinds 2, 201 and 202 hold the server name, which itself holds the service name, so the
    // expected text is built in two steps.
    const Case cases[] = {
        {1, u"Network Error"},
        {6, u"Network Error"},
        {0, u"Network Error"},
        {206, u"Network Error"},
        {-1, u"Network Error"},
        {3, u"Network Protocol Error"},
        {4, u"Invalid Network Packet"},
        {5, u"Invalid Network Packet"},
        {205, u"Query canceled."},
        {2, Q7String().format(u"Connection Failed to \"%@\"", &server)},
        {201, Q7String().format(u"The device is not registered on %@.", &server)},
        {202, Q7String().format(u"%@ Error", &server)},
        {-32768, Q7String().format(u"Device that processed as Do Not Use %@ Service.", &service)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(connectionErrorText(c.kind), c.text);
    }

    // The server name follows the language and the identity at each call.
    useGerman();
    const Q7String germanServer = Q7String().format(u"%@-Server", &service);
    EXPECT_EQ(connectionErrorText(2), Q7String().format(u"Verbindung zu \"%@\" fehlgeschlagen", &germanServer));
    EXPECT_EQ(connectionErrorText(7), german(119));
    // Another identity changes the innermost name: text 3763 wraps the service name and text 3762
    // wraps that result.
    for (int32_t oem : {2, 1016}) {
        productIdentity.oemCode = oem;
        const Q7String other = textWithName(3763, nameServiceKindName(oem));
        EXPECT_EQ(connectionErrorText(202), textWithName(3762, other.c_str())) << oem;
    }
}

TEST_F(AuditLogTextTables, Authorities) {
    struct Case {
        int32_t right;
        bool description;
        int32_t id;
    };
    // Right 10 has name 790 and description 791; right 2 has neither, so both forms give -1.
    const Case cases[] = {
        {10, false, 790}, {10, true, 791}, {1, false, 43}, {1, true, 787}, {408, false, 3445}, {408, true, 3935},
        {1900, true, 6948}, {508, false, 5846}, {2, false, -1}, {2, true, -1}, {-1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        EXPECT_EQ(authorityTextId(c.right, c.description), c.id);
        if (!c.description) {
            EXPECT_EQ(authorityNameTextId(c.right), c.id);
        }
    }
    // The placeholder stays for the caller to fill.
    EXPECT_EQ(english(authorityTextId(10, false)), Q7String(u"%s Setup Connection"));

    // For this product type the description of 408 changes from 3935 to 763, while its name stays
    // 3445.
    productIdentity.productType = 7;
    EXPECT_EQ(authorityTextId(408, true), 763);
    EXPECT_EQ(english(763), Q7String(u"Live Watch can be instantly recorded"));
    EXPECT_EQ(authorityTextId(408, false), 3445);
    EXPECT_EQ(authorityTextId(404, true), 763);
    EXPECT_EQ(authorityTextId(407, true), 2927);

    // The sweep must run with the saved identity, not with the product type set above.
    productIdentity = savedIdentity;
    int32_t rows = 0;
    for (int32_t right = -10; right <= 2500; ++right) {
        const int32_t name = authorityTextId(right, false);
        const int32_t description = authorityTextId(right, true);
        // A right has both a name and a description or neither; one alone would be a half-filled
        // row.
        EXPECT_EQ(name < 0, description < 0) << right;
        if (name < 0) continue;
        // Counted before the skip below, so the 54 rows include right 508.
        ++rows;
        if (right == 508) continue;  // a storage kind's right whose words this build lacks
        expectWorded(name);
        expectWorded(description);
    }
    EXPECT_EQ(rows, 54);
}

}  // namespace
