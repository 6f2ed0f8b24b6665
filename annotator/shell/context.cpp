/*
 * Gives a worker its own context, collects messages in a context's log, and caches parsed formulas
 * so that each is parsed once per context.
 */
#include "shell/context.h"

#include "chemistry/formula.h"

namespace velmora {

std::unique_ptr<AnnotatorContext> workerContext(const AnnotatorContext& ctx) {
  auto worker = std::make_unique<AnnotatorContext>();
  // Only these two base parts are copied; everything else in the worker's context starts at its
  // defaults.
  static_cast<RunSettings&>(*worker) = ctx;
  static_cast<LoadedTables&>(*worker) = ctx;
  return worker;
}

void logMessage(AnnotatorContext& ctx, std::string_view text) {
  ctx.message_builder << text;
  ctx.message_text = ctx.message_builder.str();
  ctx.log += ctx.message_text;
  // Emptying the text does not reset the stream's state flags, hence the second call.
  ctx.message_builder.str("");
  ctx.message_builder.clear();
}

void logFailure(AnnotatorContext& ctx, std::string_view text) {
  logMessage(ctx, text);
  ctx.ok = 0;
}

const Composition& compositionOf(AnnotatorContext& ctx, const std::string& formula) {
  auto it = ctx.composition_cache.find(formula);
  if (it == ctx.composition_cache.end())
    it = ctx.composition_cache.emplace(formula, parseFormula(formula, ctx.symbols)).first;
  return it->second;
}

}  // namespace velmora
