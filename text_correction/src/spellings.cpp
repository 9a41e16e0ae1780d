/*
 * Holds the fixed table of misspellings that the rule engine consults before it turns to a
 * dictionary.
 */
#include "spellings.h"

namespace diro::wendril {

// The table is built on the first call, which C++ makes safe between threads, and the returned
// reference stays valid for later calls. Keys must be lowercase, since CorrectWord looks up the
// lowercased word; an entry with a capital in its key would never match. Short words such as "teh"
// can be fixed only here, because the dictionary repair starts at five letters. A replacement may
// hold several words, but it must fit into DIRO_WENDRIL_REPLACEMENT_CAPACITY, or CopyInto fails
// the whole answer.
const std::map<std::string, std::string>& Spellings() {
  static const std::map<std::string, std::string> spellings = {
      {"accomodate", "accommodate"}, {"acheive", "achieve"},
      {"adress", "address"},         {"alot", "a lot"},
      {"thankyou", "thank you"},     {"withyou", "with you"},
      {"loveyou", "love you"},       {"imissyou", "I miss you"},
      {"howareyou", "how are you"},  {"rightnow", "right now"},
      {"ofcourse", "of course"},     {"alittle", "a little"},
      {"letme", "let me"},           {"seeyou", "see you"},
      {"arguement", "argument"},     {"becuase", "because"},
      {"begining", "beginning"},     {"beleive", "believe"},
      {"calender", "calendar"},      {"cemetary", "cemetery"},
      {"concious", "conscious"},     {"definately", "definitely"},
      {"definate", "definite"},      {"embarass", "embarrass"},
      {"enviroment", "environment"}, {"existance", "existence"},
      {"foriegn", "foreign"},        {"freind", "friend"},
      {"goverment", "government"},   {"grammer", "grammar"},
      {"happend", "happened"},       {"independant", "independent"},
      {"knowlege", "knowledge"},     {"liason", "liaison"},
      {"maintainance", "maintenance"}, {"neccessary", "necessary"},
      {"occassion", "occasion"},     {"occured", "occurred"},
      {"occurence", "occurrence"},   {"persistant", "persistent"},
      {"posession", "possession"},   {"prefered", "preferred"},
      {"publically", "publicly"},    {"recieve", "receive"},
      {"recomend", "recommend"},     {"refered", "referred"},
      {"resistence", "resistance"},  {"seperate", "separate"},
      {"succesful", "successful"},   {"teh", "the"},
      {"thier", "their"},            {"tommorow", "tomorrow"},
      {"truely", "truly"},           {"untill", "until"},
      {"wich", "which"},             {"wierd", "weird"},
      {"writting", "writing"},
  };
  return spellings;
}

}  // namespace diro::wendril
