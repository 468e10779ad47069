#pragma once
// Which record of MvcCards serves an MV/MVC card (addresses 40..80). In a plant with
// washers a washer on such a card ([Extractor<n>] MCUInterFaceNr 40..80) owns record n,
// whatever the card's address: its thread, its card window and the supervision's terminal
// poll all work on that record. Without washers the cards are climate loggers: card n,
// record n, answers at n + 39. Whoever turns an address into a record, or a record into
// its card's address, asks here.

// The record serving the card at `address`: the first washer on that interface, or
// address - 39 in a plant without washers; 0 when no record does.
int MvcRecordOfAddress(int address);

// The address of the card record `n` stands for: washer n's interface when it is an
// MV/MVC address, or n + 39 in a plant without washers; 0 when the record has no card.
int MvcAddressOfRecord(int n);
