#pragma once
// The median network of binary sequences: every binary sequence whose states at each pair of
// characters occur together in some given sequence. It is built character by character from
// partial sequences, so the work grows with the network, which can grow exponentially with
// the number of unresolved incompatibilities; the caller bounds the node count.
#include <cstddef>
#include <functional>

#include "calc/PackedBits.h"

enum class MedianGenerationResult { Done, TooManyNodes };

// `sequences` holds the given sequences (one row each, bit set = state "1"). The nodes are
// returned in `nodes`, in generation order: a node that can go on with "0" keeps its place,
// a node that can go on with "1" only is extended in place, and a node that can take both
// is copied into a new node behind all nodes present before that character; nodes that can
// take neither are dropped. `onCharacter(s, count)` is called after each character s
// (0-based) with the nodes so far. Stops with TooManyNodes as soon as the partial nodes
// outnumber `maxNodes` (the count never shrinks, so the full network would too).
MedianGenerationResult GenerateMedianNetworkNodes(const PackedRows& sequences, size_t maxNodes, PackedRows& nodes,
                                                  const std::function<void(size_t, size_t)>& onCharacter = {});

// The same where the sequences may hold states other than "0" and "1" (a gap, an unresolved
// position): `sequences` marks the "1" states and `zeros` (same shape) the "0" states; a state
// marked in neither pairs with nothing. Without `zeros` every state not marked "1" is "0".
MedianGenerationResult GenerateMedianNetworkNodes(const PackedRows& sequences, const PackedRows* zeros,
                                                  size_t maxNodes, PackedRows& nodes,
                                                  const std::function<void(size_t, size_t)>& onCharacter = {});
