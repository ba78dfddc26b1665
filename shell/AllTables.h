#pragma once

// Registers the tables of every subsystem with the schema catalog (once per run).
void declareAccountSetSchema();
