// The suite's PC programs: the program base and one class per program. Only the setup program
// differs from the base, in the search-frame version it supports.
#include "Q7ProductInfo/catalogue/devices/Programs.h"

namespace Morv {

// Gives the PC programs a common base that carries one client-support record beside the general
// product data. A program's constructor passes its code here, which builds the bare base first and
// then appends the code. The four storage hooks each let Q7ProductInfo handle its part before they
// handle programFields, so saving and loading walk the data in the same order. Q7_PROGRAM adds a
// class per program, and the table at the end maps stored codes to them.
Q7ProductInfo_DULV::Q7ProductInfo_DULV(uint32_t programCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_DULV(oem, name) {
    modelLine.push_back(programCode);
}

Q7ProductInfo_DULV::Q7ProductInfo_DULV(uint32_t oem, const Q7String& name)
    : Q7ProductInfo(TYPE_PC_PROGRAM, 1, baseCode, oem, name) {}

Q7ProductInfo_DULV::~Q7ProductInfo_DULV() = default;

// Copies as the base type. A program class without its own override would lose its type here,
// which is why Q7_PROGRAM writes one into every class.
Q7Object* Q7ProductInfo_DULV::clone() const { return cloneProgram(*this); }

void Q7ProductInfo_DULV::archiveCaps(Q7Archive& archive) const {
    Q7ProductInfo::archiveCaps(archive);
    record::archiveFields(archive, *this, programFields);
}

void Q7ProductInfo_DULV::unarchiveCaps(Q7Archive& archive) {
    Q7ProductInfo::unarchiveCaps(archive);
    record::unarchiveFields(archive, *this, programFields);
}

void Q7ProductInfo_DULV::writeCaps(Q7Stream& stream) const {
    Q7ProductInfo::writeCaps(stream);
    record::writeFields(stream, *this, programFields);
}

// A stream is read in sequence, so this order must match writeCaps: the general data first, then
// the program fields.
void Q7ProductInfo_DULV::readCaps(Q7Stream& stream) {
    Q7ProductInfo::readCaps(stream);
    record::readFields(stream, *this, programFields);
}

}  // namespace Morv

Q7_PROGRAM(Q7ProductInfo_Zelbo_Client, 41000) {}
// Runs after the base constructor and replaces the default version. A clone does not carry the 2
// over, because cloneProgram puts a default record in its place.
Q7_PROGRAM(Q7ProductInfo_Zelbo_Setup, 42000) { clientSupportCaps.sfoSupportVersion = 2; }
Q7_PROGRAM(Q7ProductInfo_Dulvi, 43000) {}
Q7_PROGRAM(Q7ProductInfo_Model44000, 44000) {}
Q7_PROGRAM(Q7ProductInfo_InstallerProgram, 44100) {}
Q7_PROGRAM(Q7ProductInfo_Model44200, 44200) {}
Q7_PROGRAM(Q7ProductInfo_Pelvane, 45000) {}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

constexpr uint32_t program = Q7ProductInfo::TYPE_PC_PROGRAM;

// A stored 40000: the program base alone.
Q7ProductInfo* buildProgramBase(const Entry&, const Input& in) { return new Q7ProductInfo_DULV(in.oem, in.name); }

constexpr std::array programs = {
    written(program, 40000, &buildProgramBase),
    oemName<Q7ProductInfo_Zelbo_Client>(program, 41000),
    oemName<Q7ProductInfo_Zelbo_Setup>(program, 42000),
    oemName<Q7ProductInfo_Dulvi>(program, 43000),
    oemName<Q7ProductInfo_Model44000>(program, 44000),
    oemName<Q7ProductInfo_InstallerProgram>(program, 44100),
    oemName<Q7ProductInfo_Model44200>(program, 44200),
    oemName<Q7ProductInfo_Pelvane>(program, 45000),
};
// Keeps the codes in ascending order without repeats; a misplaced program stops the build.
static_assert(sortedAndUnique(programs));

}  // namespace

std::span<const Entry> programEntries() { return programs; }

}  // namespace Morv::catalogue
