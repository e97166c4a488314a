/*
 * Builds per-setting form state for the page by walking the settings table once. A context made of
 * the current settings and the engine's limits decides each field's shown and enabled flags;
 * choice settings list their values, labels and optional tooltips, and other non-boolean settings
 * give a range that may depend on those limits.
 */
#include "core/bridge/settings_form_part.h"

#include "core/settings/settings_table.h"

namespace quorvel::core {
namespace {

// Whole numbers go as integers, so that an integer setting's limits read as its values do.
StoredJson number(const SettingEntry& entry, double value) {
  // Integer settings truncate, so a max of 20.0 goes out as 20 rather than 20.0.
  return entry.kind == SettingKind::Integer ? StoredJson(static_cast<int>(value)) : StoredJson(value);
}

}  // namespace

StoredJson settingsFormPart(const AppCore& core) {
  const AppController& controller = core.controller();
  engine::EngineLimits limits;
  // Without engine jobs the default-constructed limits are used.
  if (const EngineJobs* jobs = core.engineJobs()) limits = jobs->limits();
  const FormContext context{controller.settings().get(), limits};
  StoredJson form = StoredJson::object();
  for (const SettingEntry& entry : settingsTable()) {
    StoredJson field{{"shown", entry.isShown(context)}, {"enabled", entry.isEnabled(context)}};
    if (entry.kind == SettingKind::Choice) {
      StoredJson choices = StoredJson::array();
      for (const SettingChoice& choice : entry.choices) {
        StoredJson json{{"value", choice.value}, {"label", choice.label}};
        if (!choice.tooltip.empty()) json["tooltip"] = choice.tooltip;
        choices.push_back(std::move(json));
      }
      field["choices"] = std::move(choices);
    } else if (entry.kind != SettingKind::Bool) {
      const SettingRange range = entry.rangeFor(limits);
      field["min"] = number(entry, range.min);
      field["max"] = number(entry, range.max);
      field["step"] = number(entry, range.step);
    }
    form[std::string(entry.key)] = std::move(field);
  }
  return form;
}

}  // namespace quorvel::core
