/*
 * Picks one language word, then gives each registered table the text of its variant for that word,
 * falling back to the table's plain name and finally to empty text. The provider and the
 * conversion hook must be set before Initialize, which reads them once and returns at once on
 * later calls until a reset. Initialize and setting a provider both arm that reset.
 */
#include "data/tables/config_manager.h"

#include <cctype>

#include "data/tables/table_registry.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/resources/resources.h"

namespace {

std::function<std::string()>& LanguageProvider() {
    // Built on the first call, so it is ready even when static initialization elsewhere sets the
    // provider.
    static std::function<std::string()> provider;
    return provider;
}

// Lower case, and every Chinese script folded into "chinese".
std::string ProposedLanguage() {
    std::string word = LanguageProvider() ? LanguageProvider()() : "english";
    for (char& ch : word)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // "ChineseSimplified" arrives here as "chinesesimplified" and becomes "chinese"; other names
    // just stay in lower case.
    if (word.find("chinese") != std::string::npos) word = "chinese";
    return word;
}

}  // namespace

void ConfigManager::ArmReset() {
    static engine::ProcessResetOnce once;
    once.Arm([] { ResetForTests(); });
}

void ConfigManager::Initialize() {
    if (sInitialized) return;
    ArmReset();
    sInitialized = true;  // first, so that a failure below is not retried at every lookup
    std::string proposed = ProposedLanguage();
    const std::string word = onLanguageConvert.Invoke(proposed, proposed);
    LOG_INFO("tables") << "loading the tables in language '" << word << "'";

    for (const tables::TableEntry& table : tables::AllTables()) {
        const std::string resource = table.ResourceFor(word);
        // Only a missing resource leads to the fallback; a text that is present but empty is kept.
        std::optional<std::string> text = GetConfigText(resource);
        // A missing variant would otherwise leave the table empty and the game without its texts.
        if (!text && resource != table.name) {
            LOG_WARN("tables") << "language variant '" << resource << "' is missing, reading '" << table.name
                               << "' instead";
            text = GetConfigText(table.name);
        }
        if (!text)
            LOG_ERROR("tables") << "table resource '" << table.name << "' is missing, the table stays empty";
        // Runs for a missing table too, which then gets an empty string.
        table.setText(text ? std::move(*text) : std::string());
    }
}

std::optional<std::string> ConfigManager::GetConfigText(std::string_view name) {
    // Either the engine or its resources may be absent; both cases end in nullopt instead of a
    // null dereference.
    engine::Engine* current = engine::Engine::Current();
    engine::Resources* resources = current ? engine::Resources::Of(*current) : nullptr;
    if (!resources) {
        LOG_ERROR("tables") << "no packaged resources attached, cannot read '" << name << "'";
        return std::nullopt;
    }
    return resources->LoadText(name);
}

void ConfigManager::SetSystemLanguageProvider(std::function<std::string()> provider) {
    ArmReset();
    LanguageProvider() = std::move(provider);
}

void ConfigManager::ResetForTests() {
    // Cleared so that the next Initialize loads again and chooses the language anew.
    sInitialized = false;
    onLanguageConvert.Clear();
    LanguageProvider() = nullptr;
    for (const tables::TableEntry& table : tables::AllTables())
        table.reset();
}
