// Numbers read from files and stores can be anything: nan, infinities, or
// far beyond the range of the type they end up in, where a plain conversion
// is undefined behaviour. Every such conversion goes through here.
#pragma once

#include <limits>
#include <type_traits>

namespace engine {

// To an integer: toward zero, held to the type's range; nan gives 0.
// To a floating type: finite values beyond its range give its largest (or
// lowest) value; nan and infinities stay what they are.
template <class To, class From>
constexpr To saturatingCast(From value) {
    static_assert(std::is_arithmetic_v<To> && std::is_arithmetic_v<From>);
    using Limits = std::numeric_limits<To>;
    if constexpr (std::is_floating_point_v<From>) {
        if (value != value) return std::is_integral_v<To> ? To(0) : static_cast<To>(value);
        if constexpr (std::is_integral_v<To>) {
            // Both bounds are powers of two (or one less, rounding up to one),
            // so the comparisons are exact.
            if (value <= static_cast<From>(Limits::min())) return Limits::min();
            if (value >= static_cast<From>(Limits::max())) return Limits::max();
            return static_cast<To>(value);
        } else {
            if (value > static_cast<From>(Limits::max()) && value != std::numeric_limits<From>::infinity())
                return Limits::max();
            if (value < static_cast<From>(Limits::lowest()) && value != -std::numeric_limits<From>::infinity())
                return Limits::lowest();
            return static_cast<To>(value);
        }
    } else if constexpr (std::is_integral_v<To>) {
        using Wide = std::conditional_t<std::is_signed_v<From>, long long, unsigned long long>;
        const Wide v = static_cast<Wide>(value);
        if constexpr (std::is_signed_v<From> && std::is_unsigned_v<To>) {
            if (v < 0) return 0;
            return static_cast<unsigned long long>(v) > Limits::max() ? Limits::max() : static_cast<To>(v);
        } else if constexpr (std::is_unsigned_v<From>) {
            return v > static_cast<unsigned long long>(Limits::max()) ? Limits::max() : static_cast<To>(v);
        } else {
            if (v < static_cast<Wide>(Limits::min())) return Limits::min();
            if (v > static_cast<Wide>(Limits::max())) return Limits::max();
            return static_cast<To>(v);
        }
    } else {
        return static_cast<To>(value);  // an integer into a floating type: always in range
    }
}

}  // namespace engine
