// The suite is also sold in two edition lines, Dolmir and Vesnar, and each line has its own
// class per service; the line's editions (Dolmir1, Dolmir2, Vesnar1 to Vesnar4) have classes
// of their own below the line's. None of them adds a member: they differ from the plain
// service in their model line, in the values a model of the line starts with, and in cloning
// into their own class.
//
// An edition code has five digits: 3, the line (1 Dolmir, 2 Vesnar), the edition within the
// line (0 for the line itself), the service (1 administration, 2 recording, 3 monitoring,
// 4 streaming, 5 federation) and 1.
#pragma once

#include <cstdint>

#include "Q7ProductInfo/Q7ServiceProductInfo.h"

namespace Morv {

// The values a model of an edition line starts with; each layout has its own, and lines
// differ only for recording.
void setEditionValues(Q7ZelboAdministrationLayout& info, uint32_t lineCode);
void setEditionValues(Q7ZelboMonitoringLayout& info, uint32_t lineCode);
void setEditionValues(Q7ZelboRecordingLayout& info, uint32_t lineCode);
inline void setEditionValues(Q7ZelboClientSupportLayout&, uint32_t) {}

// One service in one edition line; its named class below clones into itself.
template <typename Service, uint32_t LineCode>
class Q7ServiceEditionLine : public Service {
public:
    static constexpr uint32_t editionCode = LineCode;

    // The line itself as a stored product names it: model line [30000, service code, line
    // code], every record at its defaults until the stored values are read into it.
    Q7ServiceEditionLine(uint32_t oem, const Q7String& name) : Service(LineCode, oem, name) {}
    // A model of the line: its code follows the line's in the model line, and the records
    // take the line's values.
    Q7ServiceEditionLine(uint32_t modelCode, uint32_t oem, const Q7String& name) : Service(LineCode, oem, name) {
        this->modelLine.push_back(modelCode);
        setEditionValues(*this, LineCode);
    }
    Q7ServiceEditionLine(const Q7ServiceEditionLine& other) = default;
    Q7ServiceEditionLine& operator=(const Q7ServiceEditionLine& other) = default;
};

// One edition of a line: the line's model built with the edition's code; its named class
// below clones into itself.
template <typename Line, uint32_t EditionCode>
class Q7ServiceEdition : public Line {
public:
    static constexpr uint32_t editionCode = EditionCode;

    Q7ServiceEdition(uint32_t oem, const Q7String& name) : Line(EditionCode, oem, name) {}
    Q7ServiceEdition(const Q7ServiceEdition& other) = default;
    Q7ServiceEdition& operator=(const Q7ServiceEdition& other) = default;
};

Q7_CLONING_CLASS(Q7ProductInfo_Dolmir_AdminService, Q7ServiceEditionLine<Q7ProductInfo_Zelbo_AdminService, 31011>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir_RecordingService, Q7ServiceEditionLine<Q7ProductInfo_Zelbo_RecordingService, 31021>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir_MonitoringService, Q7ServiceEditionLine<Q7ProductInfo_Zelbo_MonitoringService, 31031>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir_StreamingService, Q7ServiceEditionLine<Q7ProductInfo_Zelbo_StreamingService, 31041>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir_FederationService, Q7ServiceEditionLine<Q7ProductInfo_Zelbo_FederationService, 31051>);

Q7_CLONING_CLASS(Q7ProductInfo_Vesnar_AdminService, Q7ServiceEditionLine<Q7ProductInfo_Zelbo_AdminService, 32011>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar_RecordingService, Q7ServiceEditionLine<Q7ProductInfo_Zelbo_RecordingService, 32021>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar_MonitoringService, Q7ServiceEditionLine<Q7ProductInfo_Zelbo_MonitoringService, 32031>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar_StreamingService, Q7ServiceEditionLine<Q7ProductInfo_Zelbo_StreamingService, 32041>);

Q7_CLONING_CLASS(Q7ProductInfo_Dolmir1_AdminService, Q7ServiceEdition<Q7ProductInfo_Dolmir_AdminService, 31111>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir1_RecordingService, Q7ServiceEdition<Q7ProductInfo_Dolmir_RecordingService, 31121>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir1_MonitoringService, Q7ServiceEdition<Q7ProductInfo_Dolmir_MonitoringService, 31131>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir1_StreamingService, Q7ServiceEdition<Q7ProductInfo_Dolmir_StreamingService, 31141>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir1_FederationService, Q7ServiceEdition<Q7ProductInfo_Dolmir_FederationService, 31151>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir2_AdminService, Q7ServiceEdition<Q7ProductInfo_Dolmir_AdminService, 31211>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir2_RecordingService, Q7ServiceEdition<Q7ProductInfo_Dolmir_RecordingService, 31221>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir2_MonitoringService, Q7ServiceEdition<Q7ProductInfo_Dolmir_MonitoringService, 31231>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir2_StreamingService, Q7ServiceEdition<Q7ProductInfo_Dolmir_StreamingService, 31241>);
Q7_CLONING_CLASS(Q7ProductInfo_Dolmir2_FederationService, Q7ServiceEdition<Q7ProductInfo_Dolmir_FederationService, 31251>);

Q7_CLONING_CLASS(Q7ProductInfo_Vesnar1_AdminService, Q7ServiceEdition<Q7ProductInfo_Vesnar_AdminService, 32111>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar1_RecordingService, Q7ServiceEdition<Q7ProductInfo_Vesnar_RecordingService, 32121>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar1_MonitoringService, Q7ServiceEdition<Q7ProductInfo_Vesnar_MonitoringService, 32131>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar1_StreamingService, Q7ServiceEdition<Q7ProductInfo_Vesnar_StreamingService, 32141>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar2_AdminService, Q7ServiceEdition<Q7ProductInfo_Vesnar_AdminService, 32211>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar2_RecordingService, Q7ServiceEdition<Q7ProductInfo_Vesnar_RecordingService, 32221>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar2_MonitoringService, Q7ServiceEdition<Q7ProductInfo_Vesnar_MonitoringService, 32231>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar2_StreamingService, Q7ServiceEdition<Q7ProductInfo_Vesnar_StreamingService, 32241>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar3_AdminService, Q7ServiceEdition<Q7ProductInfo_Vesnar_AdminService, 32311>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar3_RecordingService, Q7ServiceEdition<Q7ProductInfo_Vesnar_RecordingService, 32321>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar3_MonitoringService, Q7ServiceEdition<Q7ProductInfo_Vesnar_MonitoringService, 32331>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar3_StreamingService, Q7ServiceEdition<Q7ProductInfo_Vesnar_StreamingService, 32341>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar4_AdminService, Q7ServiceEdition<Q7ProductInfo_Vesnar_AdminService, 32411>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar4_RecordingService, Q7ServiceEdition<Q7ProductInfo_Vesnar_RecordingService, 32421>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar4_MonitoringService, Q7ServiceEdition<Q7ProductInfo_Vesnar_MonitoringService, 32431>);
Q7_CLONING_CLASS(Q7ProductInfo_Vesnar4_StreamingService, Q7ServiceEdition<Q7ProductInfo_Vesnar_StreamingService, 32441>);

}  // namespace Morv
