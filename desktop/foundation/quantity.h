// CQuantity: the physical dimension of a formatter's values, a product of quantity kinds in
// order (one kind, several, or none for a plain number). It converts between the kinds'
// base units and the display units currently chosen, and builds the unit label.
#pragma once

#include "quantitykind.h"

#include <initializer_list>
#include <vector>

class CQuantity
{
public:
    CQuantity() = default;
    explicit CQuantity(CQuantityKind const* pKind) : m_apKinds{pKind} {}
    // A product of several kinds, in this order.
    CQuantity(std::initializer_list<CQuantityKind const*> kinds) : m_apKinds(kinds) {}
    CQuantity(CQuantity const& other) = default;
    CQuantity& operator=(CQuantity const& other) = default;

    bool IsEmpty() const { return m_apKinds.empty(); }
    std::vector<CQuantityKind const*> const& GetKinds() const { return m_apKinds; }

    double ToDisplayUnit(double dBase) const;
    // The kinds go in the same order as ToDisplayUnit, not reversed.
    double FromDisplayUnit(double dValue) const;
    // Product of the factors of the kinds' current units; a kind without that row counts 1.
    double GetFactor() const;
    // One kind: its unit text whether labelled or not. Several: the texts of the labelled
    // kinds, joined by a middle dot unless a text begins with "/".
    CStr GetUnitLabel(bool fLabel) const;
    // Every kind of this quantity occurs in the other (by registry index).
    bool IsIncludedIn(CQuantity const& other) const;

private:
    std::vector<CQuantityKind const*> m_apKinds;
};
