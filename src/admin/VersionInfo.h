// A service's version record, and the check that decides from its version text whether the
// service knows the event configuration.
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7Foundation/Q7Record.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class VersionInfo : public record::RecordOf<VersionInfo> {
public:
    VersionInfo() = default;
    VersionInfo(const VersionInfo& other) = default;
    VersionInfo& operator=(const VersionInfo& other) = default;
    ~VersionInfo() override;

    // A stream that fails part way ends the operation quietly; fields already read keep their
    // new values.
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // "number1 number2 versionText number3".
    Q7String toString() const override;

    int32_t number1 = 0;
    int32_t number2 = 0;
    Q7String versionText;
    int32_t number3 = 0;

    static constexpr auto fields = std::tuple{
        record::field(&VersionInfo::number1, 1, u""),
        record::field(&VersionInfo::number2, 2, u""),
        record::field(&VersionInfo::versionText, 3, u""),
        record::field(&VersionInfo::number3, 4, u""),
    };
};

class VersionChecker : public record::RecordOf<VersionChecker> {
public:
    // A version text taken apart: "<name> <line><digits><revision> <build>", for example
    // "Server ABC2004R 117".
    class VersionString : public record::RecordOf<VersionString> {
    public:
        VersionString() = default;
        explicit VersionString(const Q7String& text);
        VersionString(const VersionString& other) = default;
        VersionString& operator=(const VersionString& other) = default;
        ~VersionString() override;

        Q7Object* clone() const override;

        // The archive's fields.
        virtual bool equals(const VersionString& other) const;
        virtual bool differs(const VersionString& other) const;

        // False for an empty text, which leaves the fields as they are.
        bool parse(const Q7String& text);

        Q7String productLine;
        Q7String versionDigits;
        Q7String revision;
        Q7String build;
        bool hasExtra = false;

        // The archive keeps hasExtra before build; the stream keeps it last.
        static constexpr auto fields = std::tuple{
            record::field(&VersionString::productLine, 1, u""),
            record::field(&VersionString::versionDigits, 2, u""),
            record::field(&VersionString::revision, 3, u""),
            record::field(&VersionString::hasExtra, 4, u""),
            record::field(&VersionString::build, 5, u""),
        };
        static constexpr auto streamFields = std::tuple{
            std::get<0>(fields), std::get<1>(fields), std::get<2>(fields), std::get<4>(fields), std::get<3>(fields),
        };
    };

    VersionChecker() = default;
    explicit VersionChecker(const VersionInfo& info);
    VersionChecker(const VersionChecker& other) = default;
    VersionChecker& operator=(const VersionChecker& other) = default;
    ~VersionChecker() override;

    Q7Object* clone() const override;
    // The version record's text form.
    Q7String toString() const override;

    // False on the QWR line; elsewhere whether the version digits are at least "2004".
    static bool supportsEventConfig(const VersionInfo& version);

    VersionInfo versionInfo;
    VersionString versionString;

    static constexpr auto fields = std::tuple{
        record::field(&VersionChecker::versionInfo, 1, u""),
        record::field(&VersionChecker::versionString, 2, u""),
    };
};

}  // namespace Morv
