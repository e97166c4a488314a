#pragma once
// The view-state parts of the game review. Everything the review views show is decided here; the page
// only lays it out (the chart's width is the page's own).
//
// fullAnalysis: the review panel.
//   {running, done, total,
//    progress: {fraction, label} | null           (only while running),
//    button: {label, primary, enabled, command}     (command: runFullAnalysis / cancelFullAnalysis),
//    depth: {value, min, max, step, label, tooltip} (the `fullDepth` setting),
//    summary: null | {columns: [3 texts], rows: [{label, bold, colour | null, white, black}]}}
//
// review: the accuracy bars, feedback line, classification badge and evaluation chart.
//   {accuracy: {tooltip, white: Side, black: Side}    Side = {name, value, fill, colour | null},
//    feedback: {hidden, kind, badge: {glyph, colour} | null, move, label, detail, text, spinner},
//    badge: null | {square, column, row, glyph, colour, label},
//    chart: {count, points: [{index, win, mark | null}], labels: [text per index], nodes: [id per index],
//            current: index | null, emptyText, tooltip}}

#include "core/assembly/app_core.h"
#include "core/storage/stored_value.h"

namespace quorvel::core {

StoredJson fullAnalysisPart(const AppCore& core);
StoredJson reviewPart(const AppCore& core);

}  // namespace quorvel::core
