/*
 * Applies the two table macros to each capability class, the nested source spec before its owner.
 */
#include "Q7ProductInfo/Q7AnalyticsCaps.h"

#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv::Q7ProductInfoCaps {

using VideoSourceSpec = VAAnalyzeCaps::VideoSourceSpec;

// The alias above gives the macros an unqualified name for this nested class.
Q7_TABLE_FORMS(VideoSourceSpec)
Q7_TABLE_ARCHIVE(VideoSourceSpec)
Q7_TABLE_FORMS(VAAnalyzeCaps)
Q7_TABLE_ARCHIVE(VAAnalyzeCaps)
Q7_TABLE_FORMS(MobileStreamingCaps)
Q7_TABLE_ARCHIVE(MobileStreamingCaps)

}  // namespace Morv::Q7ProductInfoCaps
