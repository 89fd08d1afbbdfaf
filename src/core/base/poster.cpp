/*
 * Compares edited records with stored ones member by member, leaving out the row id.
 */
#include "core/base/poster.h"

bool CKundePost::operator==(const CKundePost& a) const
{
    return nr == a.nr && navn == a.navn && adresse1 == a.adresse1 && adresse2 == a.adresse2
        && postnr_by == a.postnr_by && telefon == a.telefon && mobil == a.mobil && fax == a.fax
        && email == a.email && senr == a.senr && ean == a.ean;
}

bool CRegPost::operator==(const CRegPost& a) const
{
    // The amounts compare exactly, so 0.1 + 0.2 would differ from 0.3.
    return sagsnr == a.sagsnr && ansatnr == a.ansatnr && antal == a.antal && pris == a.pris && ialt == a.ialt
        && tid == a.tid && txt == a.txt && faktur == a.faktur;
}
