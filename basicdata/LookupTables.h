#pragma once
#include "core/data/Schema.h"

#include <QString>

// The short name lists goods and bills take their texts from: colours, brands,
// specifications, in/out types, settlement types and units. One row per kind drives both the
// schema and the maintenance dialog.
struct LookupKind {
    int kind;                 // 1 to 6, as callers name the list
    const char *table;
    const char *nameColumn;
    const char *caption;      // dialog caption
    const char *addPrompt;
    const char *changePrompt;
};

// The six kinds in order; null for an unknown kind.
const LookupKind *lookupKind(int kind);
inline constexpr int LookupKindCount = 6;

// Money accounts, fee items and the six lookup lists.
void declareLookupTables(Schema::Catalog &c);
