#include "listing_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "listings.h"

void make_list(const std::vector<Fields>& listings) {
    listing_text_is_utf8 = false;
    listing_text_may_hold_shift_out = true;
    listing_head = listing_tail = new ListingNode{};
    for (const Fields& f : listings) {
        // The fields' text lives as long as the list, as the text read does.
        auto* text = new Fields(f);
        listing_tail->listing = new Listing{(*text)[0], (*text)[1], (*text)[2]};
        listing_tail = listing_tail->next = new ListingNode{};
    }
}

std::vector<Fields> listed() {
    std::vector<Fields> fields;
    ListingNode* node = listing_head;
    for (; node->listing != nullptr; node = node->next) {
        const Listing& l = *node->listing;
        fields.push_back(
            {std::string(l.title), std::string(l.address), std::string(l.description)});
    }
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(node, listing_tail);
    return fields;
}
