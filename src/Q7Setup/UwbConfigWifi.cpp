/*
 * Connects the UWB network and user records to the archive by running each class's fields tuple
 * through the shared table helpers, in one direction for writing and the other for reading.
 */
#include "Q7Setup/UwbConfigWifi.h"

namespace Morv {

using setup::archiveTable;
using setup::unarchiveTable;

void UwbWifi::SsId::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
// A network saved with an empty RawId and a non-empty Id comes back with RawId filled, because
// writing put Id's UTF-8 bytes under key 5.
void UwbWifi::SsId::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void UwbWifi::Info::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void UwbWifi::Info::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void UwbWifi::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void UwbWifi::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void UwbUser::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void UwbUser::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }
void UwbUserList::archive(Q7Archive& archive) const { archiveTable(archive, *this); }
void UwbUserList::unarchive(Q7Archive& archive) { unarchiveTable(archive, *this); }

}  // namespace Morv
