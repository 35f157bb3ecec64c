#pragma once
// Hands the core the element objects of this library: the object of each node kind, of each
// template code and of each stretchy-symbol code that is built so far. Every program entry point
// (and every test and fuzz main) calls it once before reading or writing equations; calling it
// again is harmless. See core/services/ceqn_element.h for why this is not done from static initialisers.

void qv_layout_register_elements();
