#pragma once
// The doctor's exit codes.

namespace okapi {

inline constexpr int kDoctorOk = 0;
// A refusal: of the Git gate, of a status document, or of the configuration file.
inline constexpr int kDoctorRefused = 1;
inline constexpr int kDoctorUsage = 2;

}  // namespace okapi
