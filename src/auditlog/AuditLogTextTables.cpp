#include "auditlog/AuditLogTextTables.h"

#include "auditlog/AuditLogCodeTexts.h"

#include "ui/gr1/tstring.h"
#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"

namespace Morv {

namespace {

// Why a login was refused; 11 and 12 share a text.
constexpr AuditLogCodeText loginFailureTexts[] = {
    {1, 227},  // "Invalid product version."
    {2, 474},  // "All server channels are being used."
    {3, 3897},  // "Failover status is inactive."
    {11, 478},  // "Invalid User ID or Password."
    {12, 478},  // "Invalid User ID or Password."
    {13, 3601},  // "The request is not allowed temporarily for the session lock on another computer."
    {14, 697},  // "A user is already logged in."
    {15, 3894},  // "This user has been deactivated."
    {16, 3895},  // "Connection failed. IP address not allowed."
    {17, 3896},  // "User not allowed to connect at this time."
    {18, 3955},  // "Client is unable to use Active Directory."
    {19, 3956},  // "Server is unable to use Active Directory."
    {20, 3957},  // "User isn't allowed to connect to ActiveDirectory."
    {21, 3958},  // "Different DomainController"
    {22, 5319},  // "LDAP Login Failed"
    {23, 5320},  // "Redirection Failed"
    {26, 4119},  // "Please try again later."
    {27, 5668},  // "Attempt to connect from an unauthorized MAC address."
    {28, 1085},  // "You do not have authority."
    {29, 7109},  // "Entra ID Login Failed"
    {64, 5321},  // "Invalid User ID or Password."
    {65, 5322},  // "Account termination"
    {66, 5323},  // "No IP"
    {67, 5324},  // "Password attempt limit exceeded."
    {68, 5325},  // "Login period expired"
    {69, 5326},  // "Excessive login authentication"
    {70, 5327},  // "Server internal DB connection failed."
    {71, 5328},  // "Previous operation has not finished"
    {72, 5329},  // "The server is not responding."
    {80, 5330},  // "Unknown Error"
};

// Why a connection ended: 1 to 40 network and session ends, 1000 to 1069 relay, schedule,
// password and sign-in ends, 1100 to 1102 packet and alive-check ends, 2001 to 2008 RTSP
// session ends, 10002 an unsupported product.
constexpr AuditLogCodeText disconnectReasonTexts[] = {
    {1, 479},  // "Logout"
    {2, 474},  // "All server channels are being used."
    {3, 477},  // "Invalid product version."
    {4, 478},  // "Invalid User ID or Password."
    {5, 468},  // "Administrator close the current connection."
    {6, 469},  // "Timeout for the maximum connecting duration."
    {7, 488},  // "The remote host machine has been shutdown."
    {8, 485},  // "All channels are being used."
    {10, 486},  // "No server running."
    {11, 480},  // "Network is down."
    {12, 483},  // "Network is unreachable. No route to reach the remote host."
    {13, 473},  // "Connection time out."
    {14, 472},  // "Connection was closed by the remote host."
    {15, 475},  // "The remote host was down."
    {16, 476},  // "No route to host."
    {17, 470},  // "Connection was aborted."
    {20, 471},  // "Connection was canceled by user."
    {21, 482},  // "The remote host does not respond."
    {22, 481},  // "Network is down, too noisy."
    {23, 487},  // "Network is down, queue overflow."
    {24, 198},  // "Invalid Product"
    {25, 1085},  // "You do not have authority."
    {26, 2524},  // "The connection port is already in use."
    {27, 2525},  // "SSL(Secure Socket Layer) connection failed."
    {28, 2526},  // "Network connection timed out."
    {29, 2527},  // "The remote host connection timed out."
    {30, 2528},  // "The remote host does not support RTP over TCP."
    {31, 6455},  // "A socket error has occurred."
    {39, 7370},  // "The connection was closed by the remote host."
    {40, 7371},  // "Insufficient buffer space is available."
    {1000, 3496},  // "Rendezvous service is not available."
    {1001, 3497},  // "Rendezvous element not found."
    {1002, 3498},  // "Relay connection failed."
    {1003, 3499},  // "Relay service is not available."
    {1004, 3500},  // "NEMLO Direct connection is closed."
    {1005, 3501},  // "NEMLO UDT connection is closed."
    {1006, 3502},  // "NEMLO Relay connection is closed."
    {1010, 4324},  // "Scheduled session has expired."
    {1011, 4325},  // "The schedule does not allow any connections."
    {1012, 4326},  // "Reconnection is not allowed."
    {1013, 4656},  // "Password Reset Required."
    {1020, 4657},  // "Password Reset Authentication Failed."
    {1021, 4658},  // "Password Reset Personal Information Not Found."
    {1030, 5368},  // "Logged in from another device"
    {1031, 5316},  // "Request from a prohibited host"
    {1040, 4659},  // "Connectivity Check Finished."
    {1050, 4660},  // "Two-Factor Authentication Canceled."
    {1067, 5369},  // "Only operable from SSL connection"
    {1068, 5426},  // "Smart Failover is in use."
    {1069, 6108},  // "Device information(MAC address) does not match."
    {1100, 3975},  // "Invalid receive packet buffer."
    {1101, 3976},  // "Invalid send packet buffer."
    {1102, 3994},  // "Alive check tick out"
    {2001, 3969},  // "RTSP session failed to start."
    {2002, 3970},  // "RTSP session failed to stop."
    {2003, 3971},  // "No image received by RTSP."
    {2004, 3972},  // "Disconnected when you requested teardown."
    {2005, 3973},  // "User requested disconnection of HTTP tunneling channel."
    {2006, 3974},  // "RTSP session has already finished."
    {2007, 3995},  // "RTSP Alive check error occurred"
    {2008, 3996},  // "RTSP Over alive check interval"
    {10002, 144},  // "Not supported product"
};

struct AuthorityText {
    int32_t right;
    int32_t nameId;
    int32_t descriptionId;
};

constexpr AuthorityText authorityTexts[] = {
    {1, 43, 787},  // "Storage Setup"
    {10, 790, 791},  // "%s Setup Connection"
    {50, 785, 786},  // "Service Setup"
    {100, 36, 754},  // "Device Setup"
    {110, 750, 751},  // "Device Remote Setup"
    {120, 752, 753},  // "Device Remote Upgrade"
    {200, 4778, 4779},  // "Client Preference Setup"
    {201, 7295, 7296},  // "Client Disable Screen Capture Exclusion"
    {300, 40, 778},  // "Schedule Setup"
    {400, 764, 765},  // "Live Watch"
    {401, 39, 773},  // "PTZ Control"
    {402, 34, 748},  // "Audio-In"
    {403, 35, 749},  // "Audio-Out"
    {404, 762, 763},  // "Instant Recording"
    {405, 38, 768},  // "Image Processing"
    {406, 766, 767},  // "Export Image"
    {407, 2926, 2927},  // "PTZ Setup"
    {408, 3445, 3935},  // "Panic Recording"
    {409, 3446, 3447},  // "Panic Record Storage Setup"
    {410, 4686, 4687},  // "Live Color Control"
    {411, 5046, 5047},  // "Remote Control"
    {412, 4139, 5150},  // "Iris Control"
    {450, 3945, 3946},  // "Web Browser"
    {500, 41, 779},  // "Play"
    {501, 7316, 7317},  // "Save Video"
    {502, 776, 777},  // "Save Clip-Copy"
    {503, 42, 782},  // "Image Processing"
    {504, 780, 781},  // "Export Image"
    {505, 783, 784},  // "Motion/Object Search"
    {506, 3808, 3809},  // "Panic Record Play"
    {507, 4644, 4645},  // "Play Audio"
    {508, 5846, 5847},  // playback right of a storage device kind
    {600, 37, 759},  // "Event Search"
    {601, 760, 761},  // "Event Search Export"
    {700, 755, 3477},  // "Device Health Monitoring"
    {701, 4276, 4277},  // "Device Self-Diagnosis"
    {702, 6187, 6188},  // "Device Troubleshooting Report"
    {800, 33, 747},  // "Alarm-Out Control"
    {900, 771, 772},  // "Log Search"
    {901, 769, 770},  // "Log Export"
    {1000, 1838, 1839},  // "Event history"
    {1001, 1973, 1974},  // "Export Event history"
    {1100, 757, 758},  // "Device Status Monitoring"
    {1200, 2775, 2776},  // "System Shutdown"
    {1210, 2777, 2778},  // "Service Manager"
    {1300, 4002, 4003},  // "Show Device/Device Group"
    {1400, 4004, 4005},  // "Create User Layout"
    {1500, 4007, 4008},  // "Text-In"
    {1600, 4080, 4081},  // "Web Browser Setup"
    {1700, 5415, 5808},  // "Mobile Client"
    {1800, 6564, 6565},  // "Privacy Zone"
    {1801, 6566, 6567},  // "Privacy Zone View"
    {1802, 6568, 6569},  // "Privacy Zone Setup"
    {1900, 6947, 6948},  // "Use OSD Watermark"
};

constexpr int32_t disconnectedTextId = 489;
constexpr int32_t networkErrorTextId = 119;
constexpr int32_t serverNameTextId = 3763;
constexpr uint32_t brandGroupRemoteClient = 7;

}  // namespace

Q7String textWithName(int32_t textId, const char16_t* name) {
    // The texts' placeholders are the wide "%s" of the Windows helpers' formatting.
    return gr1::tstring_<char16_t>::from_format(currentStringTable[textId], name).move_to_string();
}

int32_t loginFailureTextId(uint32_t reason) {
    return textIdOf(reason, loginFailureTexts);
}

int32_t disconnectReasonTextId(int32_t reason, int32_t defaultId) {
    return textIdOf(reason, disconnectReasonTexts, defaultId);
}

int32_t disconnectReasonTextId(int32_t reason) { return disconnectReasonTextId(reason, disconnectedTextId); }

Q7String connectionErrorText(int32_t kind) {
    const char16_t* nameService = nameServiceKindName(productIdentity.oemCode);
    // The name is built anew on every call: the identity or the language may have changed.
    auto serverName = [&] { return textWithName(serverNameTextId, nameService); };
    switch (kind) {
    case 2: return textWithName(3761, serverName().c_str());
    case 3: return Q7String(currentStringTable[122]);
    case 4:
    case 5: return Q7String(currentStringTable[118]);
    case 201: return textWithName(3915, serverName().c_str());
    case 202: return textWithName(3762, serverName().c_str());
    case 205: return Q7String(currentStringTable[6547]);
    case -32768: return textWithName(5988, nameService);
    default: return Q7String(currentStringTable[networkErrorTextId]);
    }
}

int32_t authorityTextId(int32_t right, bool description) {
    for (const AuthorityText& row : authorityTexts) {
        if (row.right != right) continue;
        if (!description) return row.nameId;
        // Brand group 7 describes this right with the instant-recording description.
        if (right == 408 && productIdentity.productType == brandGroupRemoteClient) return 763;
        return row.descriptionId;
    }
    return -1;
}

int32_t authorityNameTextId(int32_t right) { return authorityTextId(right, false); }

}  // namespace Morv
