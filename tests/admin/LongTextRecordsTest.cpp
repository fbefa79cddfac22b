// A record's texts come back whole from each of its forms: the stream form counts a text's
// UTF-8 bytes in 16 bits, so a longer text fails its write instead of coming back cut.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LongTextCases.h"
#include "PasswordTestSupport.h"
#include "admin/AdminExtraSetup.h"
#include "admin/HttpSendAction.h"
#include "admin/IAMSetting.h"
#include "admin/ServiceNetworkInfo.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

using IAM = AdminExtraSetup::IAMSetting;

// Compares only the one text that field picks out, so a difference elsewhere in the record goes
// unnoticed. The result covers the forms that were read back. When streamHolds is false, a stream
// write that fails to throw is reported by the expectation inside, and the returned value stays as
// the binary and XML forms left it.
template <typename Record>
bool roundTrips(const Record& in, const std::function<Q7String(const Record&)>& field, bool streamHolds) {
    Record fromBinary, fromXml;
    roundTripBinary(in, fromBinary);
    roundTripXml(in, fromXml);
    bool whole = field(fromBinary) == field(in) && field(fromXml) == field(in);
    if (streamHolds) {
        Record fromStream;
        readStream(streamBytes(in), fromStream);
        whole = whole && field(fromStream) == field(in);
    } else {
        EXPECT_THROW(streamBytes(in), Q7Exception);
    }
    return whole;
}

class LongTextRecordsTest : public PasswordTest {};

TEST_F(LongTextRecordsTest, LongTextsComeBackWholeOrFailOnWrite) {
    for (const LongTextCase& t : longTextCases()) {
        SCOPED_TRACE(t.name);
        const Q7String text(t.units);
        {
            // Traces stack, so a failure names both the text case and the record. The braces end
            // this one before the next record starts.
            SCOPED_TRACE("HTTP target");
            HttpSendAction::HttpSendTarget target;
            target.userName = text;
            EXPECT_TRUE(roundTrips<HttpSendAction::HttpSendTarget>(
                target, [](const auto& r) { return r.userName; }, t.streamHolds));
        }
        {
            SCOPED_TRACE("LDAP settings");
            IAM::LDAP ldap;
            ldap.settings.resize(1);
            ldap.settings[0].text7 = text;
            // The guard matters when a read loses the entry: for a non-empty text, the empty one
            // returned fails the comparison instead of the lambda indexing past the end.
            EXPECT_TRUE(roundTrips<IAM::LDAP>(
                ldap, [](const auto& r) { return r.settings.empty() ? Q7String() : r.settings[0].text7; },
                t.streamHolds));
        }
        {
            SCOPED_TRACE("network information");
            ServiceNetworkInfo info;
            info.nameServiceAddress = text;
            EXPECT_TRUE(roundTrips<ServiceNetworkInfo>(
                info, [](const auto& r) { return r.nameServiceAddress; }, t.streamHolds));
        }
    }
}

}  // namespace
