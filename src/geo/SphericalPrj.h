// TSphericalPrj: an orthographic view of a turning globe, the default model.
// Points are turned into integer 3-D points (cached per chain) and multiplied
// by a rotation matrix that already holds the scale; negative depth is the
// near side.
#pragma once

#include "geo/PointStore.h"
#include "geo/ProjectionModel.h"

#include <span>
#include <vector>

class TTextureData;

class TSphericalPrj : public TProjectionModel {
public:
    explicit TSphericalPrj(TGlobeProjection& projection);
    std::string ClassName() const override { return "TSphericalPrj"; }

    // Open chains keep only the side being drawn; closed chains put the other
    // side's points on the rim, so polygons behind the globe follow its edge.
    int ProjectChain(TPointStore& store, int startIndex, bool closed) override;
    // Where a kept segment has both ends more than a pixel inside the side
    // being drawn, its dropped points (within the tolerance of its chord)
    // lie on that side too and only its ends are projected; so where both
    // lie more than a pixel into the other side and the rim points they
    // give stay within a pixel of the ends' (EndsSuffice). Any other segment
    // is projected with all its points, so the horizon comes out as the
    // whole chain gives it.
    int ProjectChainDetail(
        TPointStore& store, std::span<const int32_t> kept, int startIndex, bool closed) override;
    long double DetailScale() const override;
    // By the chain's cap: false when it lies wholly on the side not drawn,
    // outside the view, or (closed) within a pixel, where the chain would
    // come out as one point and draw nothing.
    bool ChainMayShow(TPointStore& chain, bool closed, int32_t margin) override;
    // Near side visible; a raised far-side point shows when it sticks out
    // beyond the rim. FarSidePass inverts the answer.
    bool ProjectPoint(const TGeoPoint& p, int index) override;
    // Always the near side.
    bool ScreenToGeo(int32_t x, int32_t y, int index) override;
    // The globe's bounding square in GlobeUnits.
    TRect WorldExtent() const override;
    void ProjectionChanged(int kind) override;
    // The texture as a triangle mesh, or the rim of the disc.
    void PaintSurface() override;
    void Assign(const TGlobeRoot& source) override;

    long double Radius() const { return m_radius; }
    const TMatrix3& Forward() const { return m_forward; }
    const TMatrix3& Inverse() const { return m_inverse; }

    // The two halves of ProjectChain: the chain loop in double arithmetic,
    // which answers -1 as soon as a side, a sub-pixel test or a rounding
    // could come out otherwise than in the loop in extended arithmetic, which
    // then projects the chain.
    int ProjectChainInDouble(std::span<const TPoint3D> points, int startIndex, bool closed);
    int ProjectChainExtended(std::span<const TPoint3D> points, int startIndex, bool closed);

private:
    struct Projected {
        long double x, y, depth;
    };
    // A point of a simplified version: where it projects (pixels from the
    // origin) and whether it lies more than a pixel inside the side being
    // drawn or more than a pixel into the other.
    struct TKeptPoint {
        double x = 0, y = 0;
        bool inside = false, behind = false;
    };
    Projected Rotate(const TPoint3D& v) const;
    TKeptPoint Place(const TPoint3D& v) const;
    double RimWindow() const;
    // Whether the segment between two kept points draws as its whole
    // chain's points between them would, within a pixel.
    bool EndsSuffice(const TKeptPoint& a, const TKeptPoint& b, bool closed, double rimWindow) const;
    static double DistanceFromCentre(const TKeptPoint& a, const TKeptPoint& b);
    void PaintRim();
    void PaintTextureMesh(TTextureData& texture);
    void SubdivideFace(const TVector3& a, const TVector3& b, const TVector3& c, int levelsLeft, bool western,
        TTextureData& texture);
    bool AnyCornerVisible(const TVector3 (&corners)[3]);

    // The forward matrix in double, the bound of the error of a coordinate
    // it turns against the extended one, and the unit direction of depth.
    struct TTurnInDouble {
        double f[9] = {};
        double error = 0;
        double depthUnit[3] = {};
    };
    void UpdateTurnInDouble();

    TMatrix3 m_forward; // rotation times scale
    TTurnInDouble m_turn;
    TMatrix3 m_inverse; // transposed rotation divided by scale
    long double m_radius = 0; // pixels
    long double m_radius2 = 0;
    // The points ProjectChainDetail projects.
    std::vector<TPoint3D> m_detailPoints;
};
