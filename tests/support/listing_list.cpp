/*
 * Builds the global linked list of listings from plain field texts, and turns it back into texts
 * for comparison. Both directions rely on the list ending in a node that has no listing.
 */
#include "listing_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "line_text.h"
#include "listings.h"

void make_list(const std::vector<Fields>& listings) {
    listing_text_is_utf8 = false;
    listing_text_may_hold_shift_out = true;
    listing_head = listing_tail = new ListingNode{};
    for (const Fields& f : listings) {
        // The fields' text lives as long as the list, as the text read does.
        auto* text = new Fields(f);
        listing_tail->listing =
            new Listing{line_of((*text)[0]), line_of((*text)[1]), line_of((*text)[2])};
        // The empty tail was filled just above, so a new empty one follows it. With no listings,
        // head and tail stay the same empty node.
        listing_tail = listing_tail->next = new ListingNode{};
    }
}

std::vector<Fields> listed() {
    std::vector<Fields> fields;
    ListingNode* node = listing_head;
    for (; node->listing != nullptr; node = node->next) {
        const Listing& l = *node->listing;
        fields.push_back({as_read(l.title), as_read(l.address), as_read(l.description)});
    }
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(node, listing_tail);
    return fields;
}
