// Reads arbitrary bytes as a stored product information of every device category and as each
// capability record, in the binary archive, the XML archive and the flat stream, and writes what it read
// back through all three. Every failure must be an exception of the Q7Exception family:
// anything else, a crash, a hang or a large allocation is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7XmlArchive.h"
#include "Q7ProductInfo/Q7ProductInfo.h"
#include "Q7ProductInfo/Q7AnalyticsCaps.h"
#include "Q7ProductInfo/Q7CodecCaps.h"
#include "Q7ProductInfo/Q7DeviceCaps.h"
#include "Q7ProductInfo/Q7ProductInfoCaps.h"
#include "Q7ProductInfo/Q7RemoteVideoCaps.h"
#include "Q7ProductInfo/Q7DeviceCategories.h"
#include "Q7ProductInfo/Q7IpCamera.h"
#include "Q7ProductInfo/Q7NetworkDeviceCategories.h"
#include "Q7ProductInfo/Q7Recorder.h"

using namespace Morv;

namespace {

// A product information whose hooks read the three records after the identity, as the
// device-category classes do.
class InfoWithCaps : public Q7ProductInfo {
public:
    InfoWithCaps() : Q7ProductInfo(0, 0, 0, 0, Q7String()) {}
    void archiveCaps(Q7Archive& archive) const override {
        archive.writeObject(40, accessable);
        archive.writeObject(62, access);
        archive.writeObject(73, admin);
    }
    void unarchiveCaps(Q7Archive& archive) override {
        archive.readObject(40, accessable);
        archive.readObject(62, access);
        archive.readObject(73, admin);
    }
    void writeCaps(Q7Stream& stream) const override {
        accessable.write(stream);
        access.write(stream);
        admin.write(stream);
    }
    void readCaps(Q7Stream& stream) override {
        accessable.read(stream);
        access.read(stream);
        admin.read(stream);
    }
    Q7ProductInfoCaps::RemoteAccessableCaps accessable;
    Q7ProductInfoCaps::RemoteAccessCaps access;
    Q7ProductInfoCaps::RemoteAdminCaps admin;
};

using Make = std::unique_ptr<Q7Object> (*)();

template <typename T>
std::unique_ptr<Q7Object> make() {
    return std::make_unique<T>();
}

std::unique_ptr<Q7Object> plainInfo() { return std::make_unique<Q7ProductInfo>(0, 0, 0, 0, Q7String()); }

// Every device category, as the factories build it for its bare category code.
std::unique_ptr<Q7Object> remoteAccessable() {
    return std::make_unique<Q7ProductInfo_RemoteAccessable>(5, 1, 5, 0, Q7String());
}
std::unique_ptr<Q7Object> videoServer() { return std::make_unique<Q7ProductInfo_VideoServer>(1, 1, 0, Q7String()); }
std::unique_ptr<Q7Object> videoDecoder() { return std::make_unique<Q7ProductInfo_VideoDecoder>(1, 1, 0, Q7String()); }
std::unique_ptr<Q7Object> dvr() { return std::make_unique<Q7ProductInfo_DVR>(1, 1000, 0, Q7String()); }
std::unique_ptr<Q7Object> hybridDvr() { return std::make_unique<Q7ProductInfo_HybridDVR>(1, 2000, 0, Q7String()); }
std::unique_ptr<Q7Object> nvr() { return std::make_unique<Q7ProductInfo_NVR>(1, 3000, 0, 0, Q7String()); }
std::unique_ptr<Q7Object> ipCamera() {
    return std::make_unique<Q7ProductInfo_IpCamera>(1, 4000, 200, 0, Q7String(), Q7ProductInfo::makeCameraDescriptor(0));
}
std::unique_ptr<Q7Object> gateway() { return std::make_unique<Q7ProductInfo_Gateway>(1, 3100, 0, 0, Q7String()); }
std::unique_ptr<Q7Object> videoEncoder() {
    return std::make_unique<Q7ProductInfo_VideoEncoder>(1, 5000, 200, 0, Q7String());
}
std::unique_ptr<Q7Object> accessControl() {
    return std::make_unique<Q7ProductInfo_AccessControl>(1, 9300, 0, Q7String());
}

// Keyboards exist only as their models.
std::unique_ptr<Q7Object> keyboard() { return Q7ProductInfo::createKeyboard({80000, 80001}, 0, Q7String()); }
std::unique_ptr<Q7Object> lampDevice() {
    return std::make_unique<Q7ProductInfo_LampDevice>(1, 9200, 0, 0, Q7String(), Q7ProductInfo::makeCameraDescriptor(0));
}
std::unique_ptr<Q7Object> kvx() { return std::make_unique<Q7ProductInfo_KVX>(1, 8000, 0, Q7String()); }
std::unique_ptr<Q7Object> mobileStreamer() {
    return std::make_unique<Q7ProductInfo_MobileStreamer>(1, 1400000, 0, Q7String());
}
std::unique_ptr<Q7Object> networkSwitch() { return std::make_unique<Q7ProductInfo_Switch>(1, 7000, 0, Q7String()); }
std::unique_ptr<Q7Object> vaDevice() { return std::make_unique<Q7ProductInfo_VADevice>(1, 9000, 0, 0, Q7String()); }

namespace C = Q7ProductInfoCaps;
const Make makers[] = {
    plainInfo,
    make<InfoWithCaps>,
    make<C::RemoteAccessableCaps>,
    make<C::RemoteAccessCaps>,
    make<C::RemoteAdminCaps>,
    make<C::RemoteWatchCaps>,
    make<C::RemoteSearchCaps>,
    make<C::RemoteRecordCaps>,
    make<C::RemoteClipCopyCaps>,
    make<C::RemotePtzCaps>,
    make<C::RemoteAudioCaps>,
    make<C::RemoteArchiveCaps>,
    make<C::AudioCodecInfo>,
    make<C::VideoCodecInfo>,
    make<C::EncodingPerformanceCaps>,
    make<C::EventCaps>,
    make<C::AnprSupportCaps>,
    make<C::CharacterSetCaps>,
    make<C::ClientSupportCaps>,
    make<C::LocalBackupSupportCaps>,
    make<C::CloudSupportCaps>,
    make<C::CommonServerInfo>,
    make<C::StreamChannelControlCaps>,
    make<C::SivraDeviceInfoCaps>,
    make<C::IpModeCaps>,
    make<C::NetworkDeviceInfoCaps>,
    make<C::PortDeviceCaps>,
    make<C::RecordDbCaps>,
    make<C::SDRecordingCaps>,
    make<C::SnmpSupportCaps>,
    make<C::TextInSearchCaps>,
    make<C::VehicleSupportCaps>,
    make<C::VAAnalyzeCaps>,
    make<C::MobileStreamingCaps>,
    remoteAccessable,
    videoServer,
    videoDecoder,
    dvr,
    hybridDvr,
    nvr,
    ipCamera,
    gateway,
    videoEncoder,
    accessControl,
    make<Q7ProductInfo_VideoServer::BasicInfo>,
    make<Q7ProductInfo_VideoServer::DeviceCaps>,
    make<Q7ProductInfo_VideoDecoder::FunctionCaps>,
    make<Q7ProductInfo_HybridDVR::HybridDeviceCaps>,
    make<Q7ProductInfo_HybridDVR::HybridRelayCaps>,
    make<Q7ProductInfo_IpCamera::CameraCaps>,
    make<Q7ProductInfo_AccessControl::DeviceCaps>,
    keyboard,
    lampDevice,
    kvx,
    mobileStreamer,
    networkSwitch,
    vaDevice,
    make<Q7ProductInfo_Keyboard::FunctionCaps>,
    make<Q7ProductInfo_Switch::FunctionCaps>,
};
constexpr uint8_t recordCount = sizeof(makers) / sizeof(makers[0]);

std::unique_ptr<Q7Object> recordOf(uint8_t which) { return makers[which % recordCount](); }

void growable(Q7MemoryStream& stream) { stream.init(256, true, 0, false, 0); }

// What was read is written through every form and read back; none of that may fail.
void rewrite(const Q7Object& record, uint8_t which) {
    Q7MemoryStream binary;
    growable(binary);
    {
        Q7Archive archive;
        archive.open(binary, true);
        record.archive(archive);
    }
    binary.seek(0);
    {
        Q7Archive archive;
        archive.open(binary, false);
        recordOf(which)->unarchive(archive);
    }
    Q7MemoryStream xml;
    growable(xml);
    {
        Q7XmlArchive archive;
        archive.openWithOptions(xml, Q7Archive::defaultOptions());
        record.archive(archive);
        archive.close();
    }
    xml.seek(0);
    {
        Q7XmlArchive archive;
        archive.open(xml, false);
        recordOf(which)->unarchive(archive);
    }
    Q7MemoryStream flat;
    growable(flat);
    record.write(flat);
    flat.seek(0);
    recordOf(which)->read(flat);
}

// A product the factories built: archived and streamed, then read back into its clone.
void storeProduct(const Q7ProductInfo& made) {
    Q7MemoryStream binary;
    growable(binary);
    {
        Q7Archive archive;
        archive.open(binary, true);
        archive.writeObject(1, made);
    }
    Q7MemoryStream flat;
    growable(flat);
    made.write(flat);
    const std::unique_ptr<Q7Object> copy(made.clone());
    try {
        binary.seek(0);
        Q7Archive archive;
        archive.open(binary, false);
        archive.readObject(1, *copy);
        flat.seek(0);
        copy->read(flat);
    } catch (const Q7Exception&) {
        // What a built product stored must read back.
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    // The first byte chooses the record and the form.
    const uint8_t which = data[0] % recordCount;
    const uint8_t form = (data[0] / recordCount) % 3;
    // The stream holds exactly the bytes, so any read past them fails.
    std::vector<uint8_t> bytes(data + 1, data + size);
    bytes.reserve(bytes.size() + 1);
    Q7MemoryStream stream;
    stream.initWithBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()));

    std::unique_ptr<Q7Object> record = recordOf(which);
    bool read = false;
    try {
        if (form == 2) {
            record->read(stream);
        } else {
            std::unique_ptr<Q7Archive> archive;
            if (form == 0) archive = std::make_unique<Q7Archive>();
            else archive = std::make_unique<Q7XmlArchive>();
            archive->open(stream, false);
            record->unarchive(*archive);
            if (which == 0) {
                archive->pathFromRoot({});
                // The factories build the class of the stored type and model line; what they
                // built must store and read back through its own readers.
                if (const auto made = Q7ProductInfo::createFromArchive(*archive, 1)) storeProduct(*made);
            }
        }
        read = true;
    } catch (const Q7Exception&) {
    }
    if (read) {
        try {
            rewrite(*record, which);
        } catch (const Q7Exception&) {
            // A record that read cleanly must store and read back.
            std::abort();
        }
    }
    return 0;
}
