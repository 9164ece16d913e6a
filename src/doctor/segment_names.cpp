#include "doctor/segment_names.h"

namespace okapi {

std::string_view segment_key(StatusSegment segment) {
  switch (segment) {
    case StatusSegment::Model:
      return "model";
    case StatusSegment::Dir:
      return "dir";
    case StatusSegment::Branch:
      return "branch";
    case StatusSegment::Context:
      return "context";
    case StatusSegment::FiveHour:
      return "fiveHour";
    case StatusSegment::SevenDay:
      return "sevenDay";
    case StatusSegment::Agent:
      return "agent";
  }
  return {};
}

bool segment_switch(const ClaudeLineFields& fields, StatusSegment segment) {
  switch (segment) {
    case StatusSegment::Model:
      return fields.model;
    case StatusSegment::Dir:
      return fields.dir;
    case StatusSegment::Branch:
      return fields.branch;
    case StatusSegment::Context:
      return fields.context;
    case StatusSegment::FiveHour:
      return fields.five_hour;
    case StatusSegment::SevenDay:
      return fields.seven_day;
    case StatusSegment::Agent:
      return fields.agent;
  }
  return false;
}

}  // namespace okapi
