/*
 * Out-of-line destructors of the insertion records; an inserted-node record deletes the block
 * deletion it owns.
 */
#include "editing/actions/ceqn_do_record.h"

#include "editing/actions/caction_blockdelete.h"

cinfo_do::~cinfo_do() = default;

cinfo_do_insert_node::~cinfo_do_insert_node() { delete blockdelete; }
