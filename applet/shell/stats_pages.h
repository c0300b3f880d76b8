// The statistics pages that live in libraries of their own join the
// statistics notebook's page table here, before a notebook is built.
#pragma once

void registerStatsPages();
