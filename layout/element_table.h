#pragma once
// The one table of this library's element objects: the object of each node kind, of each template
// code and of each stretchy-symbol code, handed to the core. Programs call it through qv_startup()
// (layout/startup.h) before reading or writing equations; calling it again is harmless, and tests
// that replace a registration call it to put the real ones back. See core/services/ceqn_element.h
// for why this is not done from static initialisers.

void qv_layout_register_elements();
