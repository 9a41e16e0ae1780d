#pragma once

// What the screens of the Bible study workspace hand each other: the entry gives the page its
// services as plain functions, and the page hands the study sheet and the verse cards theirs.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/bible/elvar_bible.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/study/study_module.h>
#include <diro/study/study_repository.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::study::pages {

// The signed-in user's id, or the empty text when nobody is signed in.
using OwnerIdProvider = std::function<std::string()>;
using IdTokenProvider = std::function<platform::Task<std::string>()>;
// The local personal-corpus context for a question.
using LocalContextSelector = std::function<platform::Task<platform::Json>(std::string question)>;
// Opens the shell's persona chat for a persona with a text in its input.
using LivingChatOpener = std::function<void(const std::string& persona, const std::string& text)>;
// Records one study interaction.
using InteractionReporter = std::function<void()>;

using RepositoryLoader = std::function<platform::Task<std::shared_ptr<StudyRepository>>()>;
// The module the user downloaded in the resource browser, or nothing.
using ResourceChooser = std::function<platform::Task<std::vector<StudyModule>>()>;
// The dictionary (flag set) or the default commentary of the book.
using DefaultResourcesLoader =
    std::function<platform::Task<std::vector<StudyModule>>(bool dictionary, std::optional<std::int64_t> book)>;
// The commentary's module for the book.
using CommentaryResourcesLoader =
    std::function<platform::Task<std::vector<StudyModule>>(std::string commentary, std::optional<std::int64_t> book)>;

}  // namespace diro::study::pages
