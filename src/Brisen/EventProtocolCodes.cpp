// Legacy event codes of device-protocol event numbers. The table of runs is written as it is
// kept, one run per line; the array of 208 codes is made from it by the compiler, so the
// look-up is one bounds check and one load.
#include <array>
#include <iterator>

#include "Brisen/EventStaticSection.h"
#include "Brisen/Q7EventCodes.h"

namespace Morv::Event {

namespace {

struct CodeRun {
    int32_t first;
    int32_t last;
    int32_t code;
};

// {first number, last number, code of the first number}: number first + i has code + i.
constexpr CodeRun codeRuns[] = {
    {0, 0, 100002},
    {1, 1, 1},
    {2, 2, 300},
    {3, 3, 100},
    {4, 4, 201},
    {8, 8, 100000},
    {9, 9, 400000},
    {10, 10, 3},
    {11, 12, 200000},
    {13, 13, 200003},
    {14, 15, 300000},
    {16, 17, 1200000000},
    {18, 18, 102},
    {19, 19, 203},
    {20, 20, 300002},
    {21, 21, 2},
    {22, 22, 300010},
    {23, 24, 300003},
    {25, 27, 1210000000},
    {28, 28, 202},
    {29, 29, 101},
    {30, 30, 204},
    {34, 35, 1000000},
    {36, 36, 200005},
    {37, 39, 300005},
    {40, 41, 200006},
    {42, 44, 120},
    {45, 46, 300008},
    {47, 47, 4},
    {48, 48, 103},
    {49, 49, 200},
    {50, 50, 301},
    {51, 51, 400001},
    {52, 52, 100001},
    {53, 53, 100003},
    {54, 54, 200002},
    {55, 55, 200004},
    {56, 60, 1100000000},
    {61, 63, 500000},
    {64, 65, 104},
    {66, 66, 123},
    {67, 68, 205},
    {70, 70, 200008},
    {71, 72, 303},
    {73, 74, 5},
    {75, 76, 1100000100},
    {77, 80, 300011},
    {81, 81, 1210000003},
    {82, 82, 400},
    {83, 83, 402},
    {84, 84, 401},
    {85, 86, 400004},
    {87, 88, 700000},
    {89, 92, 300015},
    {93, 102, 800000},
    {103, 103, 200013},
    {104, 105, 200009},
    {106, 109, 100004},
    {110, 111, 300019},
    {112, 113, 1230000000},
    {114, 115, 200011},
    {116, 117, 810001},
    {118, 120, 600},
    {121, 122, 400002},
    {123, 124, 700},
    {125, 130, 1001000},
    {131, 139, 800010},
    {140, 140, 124},
    {143, 145, 900000},
    {146, 149, 810003},
    {150, 152, 800022},
    {153, 154, 1260000000},
    {155, 156, 1100000200},
    {157, 158, 1250000000},
    {159, 168, 800025},
    {169, 170, 10},
    {171, 172, 300025},
    {177, 178, 800035},
    {179, 179, 200014},
    {180, 181, 207},
    {182, 190, 1100000},
    {191, 192, 800037},
    {193, 193, 800056},
    {194, 195, 800039},
    {196, 196, 800052},
    {197, 198, 800041},
    {199, 199, 800057},
    {200, 202, 800053},
    {203, 207, 800058},
};
static_assert(std::size(codeRuns) == 89);

constexpr int32_t codedNumbers = 208;

constexpr std::array<int32_t, codedNumbers> makeCodes() {
    std::array<int32_t, codedNumbers> codes{};
    for (int32_t& code : codes) code = Q7_EVENT_UNKNOWN;
    for (const CodeRun& run : codeRuns)
        for (int32_t number = run.first; number <= run.last; ++number) codes[number] = run.code + (number - run.first);
    return codes;
}

constexpr std::array<int32_t, codedNumbers> codesByNumber = makeCodes();

constexpr int32_t countCoded() {
    int32_t count = 0;
    for (int32_t code : codesByNumber) count += code != Q7_EVENT_UNKNOWN;
    return count;
}
static_assert(countCoded() == 195);

}  // namespace

int32_t q7EventCodeOfIndex(int32_t number) {
    if (number < 0 || number >= codedNumbers) return Q7_EVENT_UNKNOWN;
    return codesByNumber[number];
}

}  // namespace Morv::Event
