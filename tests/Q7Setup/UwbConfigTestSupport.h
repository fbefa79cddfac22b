// Stored forms of the UWB device's records, laid out item by item from their tables with the
// archive's own primitives, and the same values set into the records.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "EventRecordTestSupport.h"
#include "NetworkConfigTestSupport.h"
#include "Q7Setup/ExternalDeviceConfig.h"

namespace Morv::testing {

// An array of bytes written always, also when empty (an array of no elements in both kinds).
inline void byteArray(Q7Archive& a, uint8_t key, const char16_t* name, const Bytes& bytes) {
    // The data() of an empty vector may be null, so the address of a local byte is passed instead;
    // the count of 0 says that no element belongs to it.
    const uint8_t none = 0;
    a.writeArray<uint8_t>(key, bytes.empty() ? &none : bytes.data(), static_cast<uint32_t>(bytes.size()), name);
}

// ---- Wi-Fi ----

struct Network {
    // The texts here are plain pointers that the record does not own. Copying a Network copies the
    // pointer alone, so the text must outlive each Fill made from it, as a string literal does.
    const char16_t* id = u"";
    // What the record holds; key 5 holds `stored`.
    Bytes rawId;
    // The two differ when the record holds no raw name: for office() `rawId` is empty while
    // `stored` has the six letters of the text. For hidden() both are the same three bytes.
    Bytes stored;
    std::array<uint8_t, 6> mac{};
    const char16_t* cipher = u"";
    uint8_t signal = 0;
};

// Keys 1 to 5; the MAC address always six elements.
inline Fill ssIdItems(const Network& n) {
    // The network is captured by value because the Fill runs later than this call; callers pass
    // temporaries such as office(), and a captured reference would dangle.
    return [n](Q7Archive& a) {
        writeText(a, 1, n.id, u"Id");
        a.writeArray<uint8_t>(2, n.mac.data(), 6, u"MacAddress");
        writeText(a, 3, n.cipher, u"CipherType");
        a.write<uint8_t>(4, n.signal, u"SignalLevel");
        byteArray(a, 5, u"RawId", n.stored);
    };
}

// Takes `rawId` and leaves `stored` out, so the bytes expected at key 5 have to come from the
// record's own writing and are not handed to it.
inline UwbWifi::SsId ssIdOf(const Network& n) {
    UwbWifi::SsId s;
    s.Id = n.id;
    s.RawId = n.rawId;
    s.MacAddress = n.mac;
    s.CipherType = n.cipher;
    s.SignalLevel = n.signal;
    return s;
}

// A network known by its name only, and one whose raw name differs from its text.
inline Network office() {
    return {u"Office", {}, {'O', 'f', 'f', 'i', 'c', 'e'}, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, u"WPA2-PSK", 72};
}

// The text "?" could not give these raw bytes. The zero in the middle also shows up any handling
// that takes the raw name for text ending at a zero.
inline Network hidden() {
    return {u"?", {0xFF, 0x00, 0x80}, {0xFF, 0x00, 0x80}, {0xF0, 0x01, 0x02, 0x03, 0x04, 0x05}, u"WPA3-SAE", 15};
}

inline constexpr const char16_t* wifiPassword = u"wifi-secret-42";

// The networks, the joined one and the interface values are copied into the Fill, which makes
// temporaries fine as arguments. Of the password only the pointer is copied.
inline Fill wifiItems(const std::vector<Network>& networks, const Network& joined, const char16_t* password,
                      const InterfaceValues& lan) {
    // The inner Fill for "Info" copies again what it uses, so it does not depend on the outer one
    // staying alive.
    return [=](Q7Archive& a) {
        std::vector<Fill> seen;
        for (const Network& n : networks) seen.push_back(ssIdItems(n));
        list(a, 1, u"SsIdList", seen);
        object(a, 2, u"Info", [=](Q7Archive& x) {
            object(x, 1, u"SsId", ssIdItems(joined));
            writeText(x, 2, password, u"Password");
        });
        object(a, 3, u"InterfaceConfig", interfaceItems(lan));
    };
}

// Stored counterpart of filledWifi(). A change to the networks, their order, the joined network or
// the password has to be made in both, or the comparisons between them fail.
inline Fill filledWifiItems() { return wifiItems({office(), hidden()}, office(), wifiPassword, filledInterface()); }

inline UwbWifi filledWifi() {
    UwbWifi w;
    w.SsIdList = {ssIdOf(office()), ssIdOf(hidden())};
    w.Info.SsId = ssIdOf(office());
    w.Info.Password = wifiPassword;
    setInterface(w.InterfaceConfig, filledInterface());
    return w;
}

// ---- Users ----

struct User {
    const char16_t* id = u"";
    const char16_t* password = u"";
    const char16_t* email = u"";
    const char16_t* phone = u"";
    // The widths and signs of the numbers are those of the stored items: userItems() names the
    // same types when it writes, and the archive tells an 8-bit item from a 32-bit one.
    int32_t authCam = 0;
    int32_t authPush = 0;
    Bytes deviceId;
    Bytes appId;
    int32_t mobileType = 0;
    uint32_t refreshTime = 0;
    int8_t authInfo = 0;
};

// Keys 1 to 10 and 13; the identities an empty array element in a tree when empty.
inline Fill userItems(const User& u) {
    // Copies the whole user, byte arrays included; only the four texts remain pointers to storage
    // held elsewhere.
    return [u](Q7Archive& a) {
        writeText(a, 1, u.id, u"Id");
        writeText(a, 2, u.password, u"Password");
        writeText(a, 3, u.email, u"Email");
        writeText(a, 4, u.phone, u"Phone");
        a.write<int32_t>(5, u.authCam, u"AuthCam");
        a.write<int32_t>(6, u.authPush, u"AuthPush");
        // Unlike byteArray(), which writes an item even for no bytes, this leaves an empty
        // identity out of a binary archive.
        numbers<uint8_t>(a, 7, u"DeviceId", u.deviceId);
        numbers<uint8_t>(a, 8, u"AppId", u.appId);
        a.write<int32_t>(9, u.mobileType, u"MobileType");
        a.write<uint32_t>(10, u.refreshTime, u"RefreshTime");
        a.write<int8_t>(13, u.authInfo, u"AuthInfo");
    };
}

inline UwbUser userOf(const User& u) {
    UwbUser r;
    r.Id = u.id;
    r.Password = u.password;
    r.Email = u.email;
    r.Phone = u.phone;
    r.AuthCam = u.authCam;
    r.AuthPush = u.authPush;
    r.DeviceId = u.deviceId;
    r.AppId = u.appId;
    r.MobileType = u.mobileType;
    r.RefreshTime = u.refreshTime;
    r.AuthInfo = u.authInfo;
    return r;
}

// No field is left at its default and the numbers all differ (3, 1, 2, 3600, -1), so an item that
// is lost or swapped with another changes the result. The -1 also checks the sign of AuthInfo.
inline User owner() {
    return {u"owner", u"owner-secret-1", u"owner@example.org", u"+44 20 7946 0000", 3, 1, {0xDE, 0xAD, 0xBE, 0xEF},
            {0x01, 0x02}, 2, 3600, -1};
}

// The opposite of owner(): three empty texts and two empty identities, so the writing of empty
// items is covered as well.
inline User guest() { return {u"guest", u"", u"", u"", 0, 0, {}, {}, 1, 0, 5}; }

// The list at key 1 keeps the order of `users`; the two numbers go to keys 2 and 3 as plain bytes.
inline Fill userListItems(const std::vector<User>& users, const Bytes& crtNo, const Bytes& contractNo) {
    return [=](Q7Archive& a) {
        std::vector<Fill> items;
        for (const User& u : users) items.push_back(userItems(u));
        list(a, 1, u"UserList", items);
        numbers<uint8_t>(a, 2, u"CrtNo", crtNo);
        numbers<uint8_t>(a, 3, u"ContractNo", contractNo);
    };
}

// Both numbers have four bytes but different ones, so a mix-up of keys 2 and 3 shows in the
// contents and not in the length.
inline const Bytes crtNumber{0x30, 0x82, 0x01, 0x0A};
inline const Bytes contractNumber{'C', '-', '7', '7'};

inline Fill filledUserListItems() { return userListItems({owner(), guest()}, crtNumber, contractNumber); }

inline UwbUserList filledUserList() {
    UwbUserList l;
    l.UserList = {userOf(owner()), userOf(guest())};
    l.CrtNo = crtNumber;
    l.ContractNo = contractNumber;
    return l;
}

// ---- Security ----

struct Area {
    bool use = false;
    const char16_t* name = u"";
    std::vector<Q7Point> points;
    uint32_t color = 0;
};

inline Fill areaItems(const Area& x) {
    return [x](Q7Archive& a) {
        a.write<bool>(1, x.use, u"Use");
        writeText(a, 2, x.name, u"Name");
        // The points are wrapped in a temporary Q7Polygon, which lives until the call ends.
        // areaOf() builds the record's polygon from the same points.
        a.writeObject(3, Q7Polygon(x.points), u"Area");
        a.write<uint32_t>(4, x.color, u"Color");
    };
}

inline UwbDetectionArea areaOf(const Area& x) {
    UwbDetectionArea r;
    r.Use = x.use;
    r.Name = x.name;
    r.Area = Q7Polygon(x.points);
    r.Color = x.color;
    return r;
}

// Turns each area into a Fill and writes them as one list, in order. The three area lists of the
// security values differ only in key and name.
inline void areaList(Q7Archive& a, uint8_t key, const char16_t* name, const std::vector<Area>& areas) {
    std::vector<Fill> items;
    for (const Area& x : areas) items.push_back(areaItems(x));
    list(a, key, name, items);
}

// The security values; the modes as stored, one byte each.
struct Security {
    // The index is not the key less one throughout: indices 0 to 2 go to keys 1 to 3, but 3 and 4
    // go to keys 5 and 6, because key 4 is the "UserInfo" object.
    std::array<uint8_t, 5> modes{};  // Mode, PrivacyMode, AutoPrivacyMode, AutoJudgeMode, UseGps
    const char16_t* userId = u"";
    double latitude = 0.0;
    double longitude = 0.0;
    std::vector<Area> detect;
    std::vector<Area> pet;
    std::vector<Area> baby;
    uint8_t distance = 0;
    uint8_t setupStatus = 0;
    uint32_t smartMask = 0;
    int32_t delayTime = 0;
    // Index i is stored at key i + 1 inside "Actions"; the meaning of an index is fixed by the
    // name list in securityItems() and by actionMembers().
    std::array<Action, 9> actions{};
    // In the order detect, pet, baby, stored at keys 15, 16 and 17.
    std::array<uint8_t, 3> areaTypes{};
};

// Keys 1 to 11, 18, 12 to 17, in that order.
inline Fill securityItems(const Security& s) {
    return [s](Q7Archive& a) {
        a.write<uint8_t>(1, s.modes[0], u"Mode");
        a.write<uint8_t>(2, s.modes[1], u"PrivacyMode");
        a.write<uint8_t>(3, s.modes[2], u"AutoPrivacyMode");
        object(a, 4, u"UserInfo", [s](Q7Archive& x) { writeText(x, 1, s.userId, u"Id"); });
        a.write<uint8_t>(5, s.modes[3], u"AutoJudgeMode");
        a.write<uint8_t>(6, s.modes[4], u"UseGps");
        object(a, 7, u"GpsInfo", [s](Q7Archive& x) {
            x.write<double>(1, s.latitude, u"Latitude");
            x.write<double>(2, s.longitude, u"Longitude");
        });
        areaList(a, 8, u"DetectArea", s.detect);
        areaList(a, 9, u"PetArea", s.pet);
        areaList(a, 10, u"BabyArea", s.baby);
        a.write<uint8_t>(11, s.distance, u"Distance");
        a.write<uint8_t>(18, s.setupStatus, u"SetupStatus");
        a.write<uint32_t>(12, s.smartMask, u"SmartMask");
        a.write<int32_t>(13, s.delayTime, u"DelayTime");
        object(a, 14, u"Actions", [s](Q7Archive& x) {
            // Must stay in the same order as actionMembers(). Index 4, for instance, is
            // "Emergency" at key 5 here and the Emergency member there; reordering one alone would
            // pair a name with another action's values.
            static const char16_t* const names[] = {u"Guard",  u"PetDetection", u"BabyMonitor",
                                                    u"Privacy", u"Emergency",   u"Detect",
                                                    u"LifeMonitor", u"UwbModuleBad", u"AutoJudge"};
            for (uint8_t i = 0; i < 9; ++i) object(x, static_cast<uint8_t>(i + 1), names[i], actionItems(s.actions[i]));
        });
        a.write<uint8_t>(15, s.areaTypes[0], u"DetectAreaType");
        a.write<uint8_t>(16, s.areaTypes[1], u"PetAreaType");
        a.write<uint8_t>(17, s.areaTypes[2], u"BabyAreaType");
    };
}

// Pointers to members let securityOf() fill the nine actions in a loop, in step with the names
// that securityItems() writes.
inline std::array<EventConfigActionToTake UwbSecurityAction::*, 9> actionMembers() {
    return {&UwbSecurityAction::Guard,     &UwbSecurityAction::PetDetection, &UwbSecurityAction::BabyMonitor,
            &UwbSecurityAction::Privacy,   &UwbSecurityAction::Emergency,    &UwbSecurityAction::Detect,
            &UwbSecurityAction::LifeMonitor, &UwbSecurityAction::UwbModuleBad, &UwbSecurityAction::AutoJudge};
}

inline UwbSecurity securityOf(const Security& s) {
    UwbSecurity r;
    r.Mode = s.modes[0];
    r.PrivacyMode = s.modes[1];
    r.AutoPrivacyMode = s.modes[2];
    r.AutoJudgeMode = s.modes[3];
    r.UseGps = s.modes[4];
    r.UserInfo.Id = s.userId;
    r.GpsInfo.Latitude = s.latitude;
    r.GpsInfo.Longitude = s.longitude;
    for (const Area& x : s.detect) r.DetectArea.push_back(areaOf(x));
    for (const Area& x : s.pet) r.PetArea.push_back(areaOf(x));
    for (const Area& x : s.baby) r.BabyArea.push_back(areaOf(x));
    r.Distance = s.distance;
    r.SetupStatus = s.setupStatus;
    r.SmartMask = s.smartMask;
    r.DelayTime = s.delayTime;
    // The index binds tighter than the member access, so this picks the i-th member pointer first
    // and then applies it to r.Actions.
    for (size_t i = 0; i < 9; ++i) r.Actions.*actionMembers()[i] = actionOf(s.actions[i]);
    r.DetectAreaType = s.areaTypes[0];
    r.PetAreaType = s.areaTypes[1];
    r.BabyAreaType = s.areaTypes[2];
    return r;
}

// Sets values whose loss would be visible, and leaves `baby` and six of the nine actions at their
// defaults, so empty lists and untouched actions are covered too.
inline Security filledSecurity() {
    Security s;
    s.modes = {2, 1, 3, 4, 1};
    s.userId = u"owner";
    s.latitude = 51.5074;
    s.longitude = -0.1278;
    // The areas differ in their Use flag and number of points, and the second has a negative
    // coordinate, -5.
    s.detect = {{true, u"Living room", {{0, 0}, {640, 0}, {640, 480}, {0, 480}}, 0xFF0000u},
                {false, u"Hall", {{10, 20}, {30, 40}, {-5, 60}}, 0x00FF00u}};
    s.pet = {{true, u"Basket", {{100, 100}, {200, 150}, {120, 220}}, 0x0000FFu}};
    s.distance = 7;
    s.setupStatus = 2;
    // The top bit is set, so the value fits in an unsigned 32-bit item but not in a signed one;
    // the delay of -30 below is the reverse case.
    s.smartMask = 0x80000011u;
    s.delayTime = -30;
    // Changes the first, middle and last action: Guard, Emergency and AutoJudge. A list shifted by
    // one place would therefore not match.
    s.actions[0] = alarmAction;
    s.actions[4].notifyMask = 0x1F;
    s.actions[8].audioAlarm = 6;
    s.areaTypes = {1, 2, 3};
    return s;
}

// Takes the three parts as ready Fills and copies them, so a test can exchange one part and keep
// the others.
inline Fill uwbItems(const Fill& security, const Fill& wifi, const Fill& users) {
    return [=](Q7Archive& a) {
        object(a, 1, u"Security", security);
        object(a, 2, u"Wifi", wifi);
        object(a, 3, u"UserList", users);
    };
}

inline Fill filledUwbItems() {
    return uwbItems(securityItems(filledSecurity()), filledWifiItems(), filledUserListItems());
}

// Builds each part with the function that matches the one used in filledUwbItems(), so the record
// and its stored form hold the same values.
inline UwbConfig filledUwb() {
    UwbConfig c;
    c.Security = securityOf(filledSecurity());
    c.Wifi = filledWifi();
    c.UserList = filledUserList();
    return c;
}

}  // namespace Morv::testing
