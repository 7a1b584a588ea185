/*
 * Draws the cartoon figures with a Pen over cairo: Pipsy, people, animals and a breadstick. A
 * figure function moves the origin to the point between the feet, scales so that 300 units make
 * the requested height, and paints from back to front with y growing downward, which is why
 * heights are negative. The head and the paw alone use their own unit sizes. Limbs, eyes and
 * mouths come from shared helpers. The functions for people, animals and the breadstick return
 * where the hands ended up, in the caller's coordinates, so that props can be placed there.
 */
#include "tools/assets/art/characters.h"

#include <cmath>

namespace assets::art {

namespace {
constexpr double kPi = 3.14159265358979323846;
double rad(double d) {
    return d * kPi / 180;
}

// An outlined round-capped limb from a to b.
void limb(Pen& p, Pt a, Pt b, double width, Color c) {
    // The outline is a wider stroke laid underneath. With width 24 and a line width of 3 it is 30
    // wide, so 3 shows on either side. Painted in the other order, it would hide the colour.
    p.seg(a.x, a.y, b.x, b.y, pal::outline, width + 2 * p.lw);
    p.seg(a.x, a.y, b.x, b.y, c, width);
}

// End point of an arm hanging from `shoulder`, turned `angle` degrees outward (side -1 left, +1
// right).
Pt armEnd(Pt shoulder, double length, double angle, int side) {
    // As y grows downward, 0 degrees hangs straight down, 90 points sideways and 180 straight up.
    // From (52, -100) with length 52, angle 90 and side 1 the end is (104, -100).
    return {shoulder.x + side * length * std::sin(rad(angle)),
            shoulder.y + length * std::cos(rad(angle))};
}

// Draws the same expression at both x positions. Sizes are fractions of r, so the look holds at
// any eye size.
void drawEyes(Pen& p, double x0, double x1, double y, double r, Eyes e) {
    for (double x : {x0, x1}) {
        switch (e) {
            case Eyes::Open:
                p.eye(x, y, r);
                break;
            case Eyes::Wide:
                // The pupil sits slightly low in the white, and the highlight is painted last so
                // that it lies on top of both.
                p.circle(x, y, r * 1.1).shape(pal::white);
                p.circle(x, y + r * 0.1, r * 0.6).fill(pal::outline);
                p.circle(x - r * 0.2, y - r * 0.15, r * 0.22).fill(pal::white);
                break;
            case Eyes::Happy:
                p.eye(x, y, r, true);
                break;
            case Eyes::Blink:
                p.seg(x - r, y, x + r, y, pal::outline, r * 0.45);
                break;
            case Eyes::Side:
                // The shift has the same sign for both eyes, so they look the same way, towards
                // larger x, instead of outward.
                p.ellipse(x + r * 0.35, y, r * 0.75, r).fill(pal::outline);
                p.circle(x + r * 0.15, y - r * 0.35, r * 0.3).fill(pal::white);
                break;
        }
    }
}

// Draws a mouth centred on x, with y near its upper edge and w as the measure for every part.
// Shapes the pen does not offer are built as cairo paths.
void drawMouth(Pen& p, double x, double y, double w, Mouth m) {
    switch (m) {
        case Mouth::Smile:
            p.smile(x, y, w, w * 0.45);
            break;
        case Mouth::Small:
            p.smile(x, y, w * 0.6, w * 0.25);
            break;
        case Mouth::Flat:
            p.seg(x - w * 0.35, y + w * 0.1, x + w * 0.35, y + w * 0.1, pal::outline, w * 0.12);
            break;
        case Mouth::Wavy: {
            // Starting a new path drops any points left from earlier drawing, which would
            // otherwise be joined into this line.
            cairo_new_path(p.cr);
            cairo_move_to(p.cr, x - w * 0.4, y + w * 0.1);
            cairo_curve_to(p.cr, x - w * 0.2, y - w * 0.1, x - w * 0.05, y + w * 0.25, x + w * 0.1,
                           y + w * 0.05);
            cairo_curve_to(p.cr, x + w * 0.2, y - w * 0.08, x + w * 0.3, y + w * 0.2, x + w * 0.4,
                           y + w * 0.05);
            p.line(pal::outline, w * 0.1);
            break;
        }
        case Mouth::O:
            p.ellipse(x, y + w * 0.15, w * 0.18, w * 0.22).shape(rgb(0x9c3048));
            break;
        case Mouth::Open: {
            cairo_new_path(p.cr);
            cairo_move_to(p.cr, x - w * 0.4, y);
            // A curve like this reaches three quarters of the way to its control points: 0.6 w
            // below the ends gives a depth of 0.45 w. The tongue ends at 0.42 w, so it stays
            // inside the mouth; changing the depth means moving the tongue too.
            cairo_curve_to(p.cr, x - w * 0.35, y + w * 0.6, x + w * 0.35, y + w * 0.6, x + w * 0.4,
                           y);
            cairo_close_path(p.cr);
            p.shape(rgb(0x9c3048));
            p.ellipse(x, y + w * 0.32, w * 0.18, w * 0.1).fill(pal::pink);
            break;
        }
        case Mouth::Grin: {
            cairo_new_path(p.cr);
            cairo_move_to(p.cr, x - w * 0.55, y - w * 0.05);
            // Deeper than the open mouth: the lowest point is about 0.59 w below y, which is also
            // where the tongue ends. The teeth are painted last, over the dark inside.
            cairo_curve_to(p.cr, x - w * 0.45, y + w * 0.8, x + w * 0.45, y + w * 0.8, x + w * 0.55,
                           y - w * 0.05);
            cairo_close_path(p.cr);
            p.shape(rgb(0x9c3048));
            p.ellipse(x, y + w * 0.45, w * 0.25, w * 0.14).fill(pal::pink);
            p.rrect(x - w * 0.3, y - w * 0.02, w * 0.6, w * 0.14, w * 0.05).fill(pal::white);
            break;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pipsy

namespace {
const Color kFur = pal::pipsy;
const Color kFurDark = rgb(0xe07b2a);
const Color kBelly = pal::cream;

void pipsyEars(Pen& p, double twitch) {
    for (int side : {-1, 1}) {
        p.save();
        // The origin moves to the ear's base, so the rotation turns the ear about that point.
        // Multiplying by side mirrors the angle, and a positive twitch leans both ears outward.
        // The head is painted afterwards and covers the bases.
        p.translate(side * 48, -225);
        p.rotate(side * (12 + twitch));
        p.poly({{-30, 8}, {0, -78}, {30, 8}});
        p.shape(kFur);
        p.poly({{-15, 0}, {0, -50}, {15, 0}});
        p.fill(pal::pink);
        p.restore();
    }
}

void pipsyFace(Pen& p, Eyes eyes, Mouth mouth, double blush) {
    // Muzzle, eyes, nose, mouth, cheeks.
    p.oval(0, -145, 52, 38, kBelly);
    // The face is stacked on the muzzle, so the muzzle has to come first; its cream would cover
    // the nose and mouth.
    drawEyes(p, -30, 30, -182, 12, eyes);
    p.ellipse(0, -160, 9, 7).fill(pal::outline);
    drawMouth(p, 0, -148, 34, mouth);
    // Blush sets the strength of the cheeks: 1 gives half opacity, and 0 or less draws none.
    if (blush > 0) {
        p.ellipse(-55, -150, 13, 8).fill(pal::rose.withAlpha(0.5 * blush));
        p.ellipse(55, -150, 13, 8).fill(pal::rose.withAlpha(0.5 * blush));
    }
}
}  // namespace

void drawPipsy(Pen& p, double cx, double footY, double height, const PipsyPose& pose) {
    // A height of 150, for example, gives k = 0.5. The height must not be zero, because the line
    // width is divided by k below.
    const double k = height / 300.0;
    p.save();
    p.translate(cx, footY);
    p.scale(k, k);
    const double savedLw = p.lw;
    // The scale would shrink or thicken the outlines too. Dividing cancels that: at k = 0.5 a
    // width of 3 becomes 6 units, which is drawn as 3 again, so figures of any size share one
    // outline width.
    p.lw = savedLw / k;
    // Ground shadow stays on the ground.
    p.ellipse(0, -2, 70, 10).fill(pal::outline.withAlpha(0.15));
    // From here on everything moves with the bounce and the tilt; the shadow above is already
    // painted and stays put.
    p.translate(0, -pose.bounce);
    // These three calls turn the figure about a point 60 units above the feet instead of about the
    // feet themselves.
    p.translate(0, -60);
    p.rotate(pose.tilt);
    p.translate(0, 60);

    if (pose.tail) {
        // A big fluffy fox tail on Pipsy's left, curling up, with a cream tip.
        p.save();
        p.translate(-40, -50);
        // The tail's curve is written towards positive x and mirrored here to the left. The
        // mirroring comes before the rotation, so it also reverses the direction in which a
        // positive tailWag turns.
        p.scale(-1, 1);
        p.rotate(pose.tailWag);
        cairo_new_path(p.cr);
        cairo_move_to(p.cr, -5, 12);
        cairo_curve_to(p.cr, 60, 20, 110, -20, 100, -100);
        cairo_curve_to(p.cr, 96, -130, 80, -150, 70, -175);
        cairo_curve_to(p.cr, 45, -140, 40, -110, 50, -80);
        cairo_curve_to(p.cr, 55, -50, 30, -28, -10, -22);
        cairo_close_path(p.cr);
        p.shape(kFur);
        cairo_new_path(p.cr);
        // The tip starts and ends at (70, -175), the very point where the tail ends, so the cream
        // patch lies on the end of the orange shape.
        cairo_move_to(p.cr, 70, -175);
        cairo_curve_to(p.cr, 60, -150, 50, -135, 52, -118);
        cairo_curve_to(p.cr, 70, -112, 90, -116, 98, -122);
        cairo_curve_to(p.cr, 94, -140, 82, -158, 70, -175);
        cairo_close_path(p.cr);
        p.shape(kBelly);
        p.restore();
    }
    // Feet and body.
    p.oval(-32, -10, 27, 13, kFurDark);
    p.oval(32, -10, 27, 13, kFurDark);
    p.oval(0, -68, 64, 60, kFur);
    p.oval(0, -62, 40, 40, kBelly);

    const Pt shL{-52, -100}, shR{52, -100};
    // Raised arms (more than sideways) are drawn over the head, the others under it.
    auto arm = [&](Pt sh, double angle, int side) {
        // A raised arm starts further out, is longer and has its paw pushed out by 30 more, to
        // clear the head of radius 80. At 150 degrees on the right the shoulder is at x = 58 and
        // the paw at about (125, -165), well outside the head. The shoulder is a copy, so the
        // shift does not carry over.
        if (angle > 95) sh.x += side * 6;
        Pt e = armEnd(sh, angle > 95 ? 75 : 52, angle, side);
        if (angle > 95) e.x += side * 30;
        limb(p, sh, e, 24, kFur);
        p.disc(e.x, e.y, 15, kFur);
    };
    // Runs twice, before and after the head. An arm matches just one of the two calls, so it is
    // painted once, on the proper side of the head.
    auto arms = [&](bool raised) {
        // Arms that hold a special pose are left out here, because the blocks after the head paint
        // them in their own way.
        if (pose.handsOnFace) return;
        if ((pose.armL > 95) == raised) arm(shL, pose.armL, -1);
        if (!pose.handOnChin && !pose.hideArmR && (pose.armR > 95) == raised)
            arm(shR, pose.armR, 1);
    };
    arms(false);
    // Scarf.
    p.box(-56, -122, 112, 24, 12, pal::teal);
    p.poly({{20, -104}, {44, -104}, {50, -62}, {28, -66}});
    p.shape(pal::teal);
    p.seg(30, -90, 44, -90, pal::teal.darker(0.25), 4);

    // The ears go before the head so that the disc hides where they join it.
    pipsyEars(p, pose.earTwitch);
    p.disc(0, -175, 80, kFur);
    p.shine(-30, -220, 26, 14, 0.35);
    pipsyFace(p, pose.eyes, pose.mouth, pose.blush);
    arms(true);

    if (pose.handsOnFace) {
        // These arms run straight up to paws beside the muzzle and are painted after the face, so
        // that they cover part of it.
        for (int side : {-1, 1}) {
            Pt sh{side * 52.0, -100};
            Pt hand{side * 50.0, -150};
            limb(p, sh, hand, 24, kFur);
            p.disc(hand.x, hand.y, 17, kFur);
        }
    }
    if (pose.handOnChin) {
        Pt hand{18, -122};
        // The arm bends, so it takes two limbs that meet at an elbow at (60, -70). The round caps
        // close the joint.
        limb(p, shR, {60, -70}, 24, kFur);
        limb(p, {60, -70}, hand, 24, kFur);
        p.disc(hand.x, hand.y, 16, kFur);
    }
    // The line width is put back by hand, so a caller's next drawing is not affected by this
    // figure's scale.
    p.lw = savedLw;
    p.restore();
}

void drawPipsyHead(Pen& p, double cx, double cy, double height, Eyes eyes, Mouth mouth) {
    // The head spans about 250 units (ears to chin); cy is the head's centre.
    const double k = height / 250.0;
    p.save();
    // The shared ears and face are laid out around a head centred at y = -175, so the origin moves
    // down by that much after scaling. At height 125, k is 0.5 and the shift is 87.5, which brings
    // the centre exactly to cy.
    p.translate(cx, cy + 175 * k);
    p.scale(k, k);
    const double savedLw = p.lw;
    p.lw = savedLw / k;
    pipsyEars(p, 0);
    p.disc(0, -175, 80, kFur);
    p.shine(-30, -220, 26, 14, 0.35);
    pipsyFace(p, eyes, mouth, 0.6);
    p.lw = savedLw;
    p.restore();
}

void drawPipsyHand(Pen& p, double cx, double cy, double size) {
    // A raised paw waving: palm, three fingers, a bit of arm below.
    const double k = size / 100.0;
    p.save();
    p.translate(cx, cy);
    p.scale(k, k);
    const double savedLw = p.lw;
    p.lw = savedLw / k;
    limb(p, {0, 45}, {0, 5}, 30, kFur);
    // The middle finger is centred at y = -26 and the outer two 6 units lower, at -20. The palm
    // follows and covers their lower ends.
    for (int i = -1; i <= 1; ++i) p.oval(i * 16, -26 + std::abs(i) * 6, 9, 16, kFur);
    p.oval(0, 0, 30, 28, kFur);
    p.oval(0, 4, 14, 11, pal::pink.lighter(0.3));
    p.lw = savedLw;
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// People

Hands drawPerson(Pen& p, double cx, double footY, double height, const PersonLook& look,
                 const PersonPose& pose) {
    const double k = height / 300.0;
    p.save();
    p.translate(cx, footY);
    p.scale(k, k);
    const double savedLw = p.lw;
    p.lw = savedLw / k;
    p.ellipse(0, -2, 55, 9).fill(pal::outline.withAlpha(0.15));
    // Tilts about a point 120 units above the ground, near the hips, so the feet swing out as the
    // head leans.
    p.translate(0, -120);
    p.rotate(pose.tilt);
    p.translate(0, 120);

    const bool child = look.child;
    // A child gets a bigger head set lower on a shorter body. The head's top is at -278 for a
    // child and -290 for an adult, so both nearly fill the 300 units that the requested height
    // stands for.
    const double headR = child ? 50 : 40;
    const double headY = child ? -228 : -250;
    const double bodyTop = child ? -180 : -212;
    const double hip = child ? -95 : -112;

    // Legs.
    if (pose.sitting) {
        // A seated leg is two limbs: a short thigh sloping outward, as seen from the front, and a
        // shin straight down from the knee to the shoe.
        limb(p, {-18, hip}, {-40, hip + 10}, 26, look.pants);
        limb(p, {-40, hip + 10}, {-40, -12}, 26, look.pants);
        limb(p, {18, hip}, {40, hip + 10}, 26, look.pants);
        limb(p, {40, hip + 10}, {40, -12}, 26, look.pants);
        p.oval(-44, -8, 20, 10, pal::outline.lighter(0.2));
        p.oval(44, -8, 20, 10, pal::outline.lighter(0.2));
    } else {
        for (int side : {-1, 1}) {
            // The angle changes sign with the side, so a positive swing moves both feet outward.
            // For an adult the leg measures 112 - 14 = 98 units; a swing of 20 degrees moves each
            // foot about 33.5 units, to x = 51.5 on the right.
            double a = rad(pose.legSwing * side);
            Pt top{side * 18.0, hip};
            Pt foot{top.x + std::sin(a) * (-hip - 14), -14 + (1 - std::cos(a)) * 10};
            limb(p, top, foot, 26, look.dress ? look.skin : look.pants);
            p.oval(foot.x + side * 6, foot.y + 4, 20, 10, pal::outline.lighter(0.15));
        }
    }
    // Body.
    const double shoulder = child ? 40 : 46;
    p.poly({{-shoulder, bodyTop + 10},
            {shoulder, bodyTop + 10},
            {shoulder + 8, hip + 6},
            {-shoulder - 8, hip + 6}});
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, -shoulder, bodyTop + 22);
    // Both control points lie 22 units above the ends of the curve, which rounds the shoulders.
    // The hem is 8 units wider than the shoulders on either side.
    cairo_curve_to(p.cr, -shoulder, bodyTop, shoulder, bodyTop, shoulder, bodyTop + 22);
    cairo_line_to(p.cr, shoulder + 8, hip + 6);
    cairo_line_to(p.cr, -shoulder - 8, hip + 6);
    cairo_close_path(p.cr);
    p.shape(look.shirt);
    if (look.dress) {
        // The skirt starts above the hips and reaches 45 units below them, over the tops of the
        // legs, which are painted in skin colour for a dress.
        p.poly({{-shoulder - 4, hip - 20},
                {shoulder + 4, hip - 20},
                {shoulder + 30, hip + 45},
                {-shoulder - 30, hip + 45}});
        p.shape(look.shirt);
    } else {
        // A band in the colour of the trousers hides the edge where the legs meet the shirt.
        p.box(-shoulder - 8, hip - 8, 2 * shoulder + 16, 22, 8, look.pants);
    }
    // Arms.
    Hands hands;
    auto arm = [&](double angle, int side) {
        Pt sh{side * (shoulder - 6), bodyTop + 18};
        // The hand's position is returned in the figure's own units and converted at the end, once
        // it is needed outside.
        Pt e = armEnd(sh, child ? 70 : 85, angle, side);
        limb(p, sh, e, 20, look.shirt);
        p.disc(e.x, e.y, 12, look.skin);
        return e;
    };
    hands.left = arm(pose.armL, -1);
    hands.right = arm(pose.armR, 1);
    // Head and hair.
    p.box(-10, headY + headR - 12, 20, 24, 6, look.skin);
    // Hair that falls behind the head must be painted before the head disc; the fringe follows
    // after it.
    if (look.hairStyle == Hair::Long || look.hairStyle == Hair::Pigtails)
        p.box(-headR - 6, headY - 10, 2 * headR + 12, headR + 40, 20, look.hair);
    if (look.hairStyle == Hair::Pigtails) {
        p.disc(-headR - 10, headY + 10, 20, look.hair);
        p.disc(headR + 10, headY + 10, 20, look.hair);
    }
    p.disc(0, headY, headR, look.skin);
    switch (look.hairStyle) {
        case Hair::Short:
        case Hair::Long:
        case Hair::Pigtails:
            cairo_new_path(p.cr);
            // With y downward, the arc from pi to 2 pi runs from the left over the top to the
            // right. The curve then returns across the forehead as a fringe. The radius is 2 more
            // than the head's, so no skin shows above the hair.
            cairo_arc(p.cr, 0, headY, headR + 2, kPi * 1.0, kPi * 2.0);
            cairo_curve_to(p.cr, headR * 0.6, headY - headR * 0.35, -headR * 0.2,
                           headY - headR * 0.2, -headR - 2, headY);
            cairo_close_path(p.cr);
            p.shape(look.hair);
            break;
        case Hair::Bun:
            p.disc(0, headY - headR - 12, 20, look.hair);
            cairo_new_path(p.cr);
            cairo_arc(p.cr, 0, headY, headR + 2, kPi, 2 * kPi);
            cairo_close_path(p.cr);
            p.shape(look.hair);
            break;
        case Hair::Curly:
            // Seven curls, 30 degrees apart: the first at the left side, the fourth on top and the
            // last at the right.
            for (int i = 0; i < 7; ++i) {
                double a = kPi + i * kPi / 6;
                p.disc(std::cos(a) * headR * 0.9, headY + std::sin(a) * headR * 0.9, headR * 0.32,
                       look.hair);
            }
            break;
        case Hair::Cap:
            cairo_new_path(p.cr);
            cairo_arc(p.cr, 0, headY - 4, headR + 2, kPi, 2 * kPi);
            cairo_close_path(p.cr);
            p.shape(look.hair);
            // The peak begins at the middle of the face and runs 26 units past the head's radius,
            // so the cap points to the right. The cap takes its colour from the hair field.
            p.box(0, headY - 10, headR + 26, 12, 6, look.hair);
            break;
        case Hair::Beret:
            p.oval(-6, headY - headR + 4, headR + 8, headR * 0.45, look.hair);
            p.disc(-6, headY - headR * 1.42, 6, look.hair);
            break;
        case Hair::Bald:
            break;
    }
    const double eyeY = headY + headR * 0.05;
    drawEyes(p, -headR * 0.36, headR * 0.36, eyeY, headR * 0.14, pose.eyes);
    if (look.glasses) {
        // The rings use the same centres as the eyes above. Changing one spacing without the other
        // would put the eyes off centre in the lenses.
        for (double x : {-headR * 0.36, headR * 0.36})
            p.circle(x, eyeY, headR * 0.26).line(pal::outline, 3);
        p.seg(-headR * 0.1, eyeY, headR * 0.1, eyeY, pal::outline, 3);
    }
    drawMouth(p, 0, headY + headR * 0.42, headR * 0.5, pose.mouth);
    p.blush(-headR * 0.62, headY + headR * 0.32, headR * 0.16);
    p.blush(headR * 0.62, headY + headR * 0.32, headR * 0.16);

    p.lw = savedLw;
    p.restore();
    // Hands back in the caller's coordinates (tilt ignored: only used for props at tilt 0).
    auto out = [&](Pt h) { return Pt{cx + h.x * k, footY + h.y * k}; };
    return {out(hands.left), out(hands.right)};
}

// ---------------------------------------------------------------------------------------------
// Animals

Hands drawCritter(Pen& p, Critter kind, double cx, double footY, double height,
                  const CritterLook& look, const PersonPose& pose) {
    const double k = height / 300.0;
    p.save();
    p.translate(cx, footY);
    p.scale(k, k);
    const double savedLw = p.lw;
    p.lw = savedLw / k;
    p.ellipse(0, -2, 60, 9).fill(pal::outline.withAlpha(0.15));
    p.translate(0, -120);
    p.rotate(pose.tilt);
    p.translate(0, 120);
    // The transparency travels with the colours. The inner parts are 0.2 more opaque, capped at
    // fully opaque: 0.5 becomes 0.7, and 0.9 becomes 1.
    const Color fur = look.fur.withAlpha(look.alpha);
    const Color inner = look.inner.withAlpha(std::min(1.0, look.alpha + 0.2));
    const Color dark = look.fur.darker(0.2).withAlpha(look.alpha);

    const bool alpaca = kind == Critter::Alpaca;
    // The alpaca carries a smaller head higher up, on a long neck. Ears, face and blush are placed
    // relative to these two values.
    const double headY = alpaca ? -225 : -190;
    const double headR = alpaca ? 46 : 64;

    // Tails behind the body.
    switch (kind) {
        case Critter::Dog:
            p.save();
            p.translate(45, -80);
            // The tail wags with the leg swing, so a walking dog moves both from one pose value.
            p.rotate(-30 + pose.legSwing);
            p.oval(20, 0, 28, 10, fur);
            p.restore();
            break;
        case Critter::Cat:
            // The same curve twice, as for limbs: first wider in the outline colour, then in the
            // fur colour. The points of the two calls must stay equal.
            p.curve({40, -60}, {110, -60}, {100, -160}, {70, -170}, pal::outline, 22 + 2 * p.lw);
            p.curve({40, -60}, {110, -60}, {100, -160}, {70, -170}, fur, 22);
            break;
        case Critter::Mouse:
            p.curve({40, -40}, {120, -30}, {110, -120}, {150, -130}, pal::outline, 8 + 2 * p.lw);
            p.curve({40, -40}, {120, -30}, {110, -120}, {150, -130}, pal::pink, 8);
            break;
        case Critter::Rabbit:
            p.disc(52, -60, 22, pal::white);
            break;
        default:
            break;
    }
    // Legs and body.
    for (int side : {-1, 1}) {
        double a = rad(pose.legSwing * side);
        // Both feet swing outward together for a positive leg swing, as with people, over a leg
        // length of 40 units.
        Pt top{side * 26.0, -60};
        Pt foot{top.x + std::sin(a) * 40, -14};
        limb(p, top, foot, 30, fur);
        p.oval(foot.x + side * 4, foot.y + 2, 22, 12, dark);
    }
    if (alpaca) {
        // Fluffy body and a long neck.
        for (int i = 0; i < 6; ++i) p.disc(-40 + i * 16, -95 + (i % 2) * 10, 36, fur);
        // The large oval covers the middle of the row of fleece discs, leaving their edges as
        // bumps. The neck follows, from -200 down to -80, so it overlaps both the body and the
        // head.
        p.oval(0, -90, 70, 48, fur);
        p.box(-22, -200, 44, 120, 22, fur);
    } else {
        p.oval(0, -88, 56, 58, fur);
        p.oval(0, -80, 34, 38, inner);
    }
    // Arms.
    Hands hands;
    auto arm = [&](double angle, int side) {
        Pt sh{side * 44.0, alpaca ? -110.0 : -118.0};
        Pt e = armEnd(sh, 58, angle, side);
        limb(p, sh, e, 22, fur);
        p.disc(e.x, e.y, 14, fur);
        return e;
    };
    hands.left = arm(pose.armL, -1);
    hands.right = arm(pose.armR, 1);

    // Ears behind the head.
    switch (kind) {
        case Critter::Dog:
            break;  // floppy ears go in front
        case Critter::Cat:
            for (int side : {-1, 1}) {
                p.poly({{side * 20.0, headY - 50},
                        {side * 58.0, headY - 92},
                        {side * 62.0, headY - 25}});
                p.shape(fur);
                p.poly({{side * 30.0, headY - 50},
                        {side * 54.0, headY - 76},
                        {side * 55.0, headY - 38}});
                p.fill(pal::pink);
            }
            break;
        case Critter::Mouse:
            for (int side : {-1, 1}) {
                p.disc(side * 58, headY - 50, 38, fur);
                p.disc(side * 58, headY - 50, 24, pal::pink);
            }
            break;
        case Critter::Rabbit:
            for (int side : {-1, 1}) {
                p.save();
                p.translate(side * 26, headY - 50);
                p.rotate(side * 10);
                p.oval(0, -55, 20, 62, fur);
                p.ellipse(0, -55, 10, 48).fill(pal::pink);
                p.restore();
            }
            break;
        case Critter::Alpaca:
            for (int side : {-1, 1}) {
                p.save();
                p.translate(side * 30, headY - 36);
                p.rotate(side * 25);
                p.oval(0, -16, 10, 24, fur);
                p.restore();
            }
            break;
        case Critter::Elephant:
            for (int side : {-1, 1}) {
                p.oval(side * 72, headY + 5, 48, 58, fur);
                // The pink never fades out entirely: full opacity gives 0.8, and an opacity of 0
                // still gives 0.2.
                p.ellipse(side * 72, headY + 5, 32, 42)
                    .fill(pal::pink.withAlpha(0.6 * look.alpha + 0.2));
            }
            break;
        case Critter::Bear:
            for (int side : {-1, 1}) {
                p.disc(side * 48, headY - 50, 22, fur);
                p.disc(side * 48, headY - 50, 12, inner);
            }
            break;
    }
    // Head.
    if (alpaca) {
        p.oval(0, headY, headR, headR * 1.05, fur);
        // Three lighter tufts go over the top of the head, so they come after the head's oval.
        for (int i = -1; i <= 1; ++i) p.disc(i * 16, headY - headR + 2, 16, fur.lighter(0.3));
        p.oval(0, headY + 22, 28, 22, inner);
    } else {
        p.disc(0, headY, headR, fur);
        p.shine(-22, headY - 38, 20, 11, 0.3);
    }
    const double eyeY = alpaca ? headY - 6 : headY - 10;
    const double eyeX = alpaca ? 18 : 24;
    drawEyes(p, -eyeX, eyeX, eyeY, 10, pose.eyes);
    // The second pass adds what belongs in front of the head. Mouth position and width differ by
    // animal, so drawMouth is called in each case.
    switch (kind) {
        case Critter::Dog:
            p.oval(0, headY + 22, 30, 22, inner);
            p.ellipse(0, headY + 10, 11, 8).fill(pal::outline);
            drawMouth(p, 0, headY + 24, 26, pose.mouth);
            // The dog's ears hang over the sides of the head, turned outward about their upper
            // ends, which is why they wait until the head is done.
            for (int side : {-1, 1}) {
                p.save();
                p.translate(side * 56, headY - 30);
                p.rotate(side * -15);
                p.oval(0, 30, 20, 42, dark);
                p.restore();
            }
            break;
        case Critter::Cat:
            p.poly({{-7, headY + 8}, {7, headY + 8}, {0, headY + 16}});
            p.fill(pal::rose);
            drawMouth(p, 0, headY + 20, 22, pose.mouth);
            // Three whiskers a side start 6 units apart and end 10 apart, so they fan out. Side
            // mirrors them.
            for (int side : {-1, 1})
                for (int j = -1; j <= 1; ++j)
                    p.seg(side * 22, headY + 14 + j * 6, side * 56, headY + 8 + j * 10,
                          pal::outline, 2.5);
            break;
        case Critter::Mouse:
            p.ellipse(0, headY + 12, 9, 7).fill(pal::rose);
            drawMouth(p, 0, headY + 22, 22, pose.mouth);
            for (int side : {-1, 1})
                p.seg(side * 16, headY + 14, side * 50, headY + 8, pal::outline, 2.5);
            break;
        case Critter::Rabbit:
            p.ellipse(0, headY + 10, 8, 6).fill(pal::rose);
            drawMouth(p, 0, headY + 18, 22, pose.mouth);
            // The teeth follow the mouth, so they lie over it and hang below the lip.
            p.box(-7, headY + 24, 14, 12, 3, pal::white);
            break;
        case Critter::Alpaca:
            p.ellipse(-6, headY + 18, 3, 3).fill(pal::outline);
            p.ellipse(6, headY + 18, 3, 3).fill(pal::outline);
            drawMouth(p, 0, headY + 28, 20, pose.mouth);
            break;
        case Critter::Elephant: {
            cairo_new_path(p.cr);
            // The trunk starts between the eyes and curls to the right, over the face. The mouth
            // is moved to x = -34 to stay visible beside it.
            cairo_move_to(p.cr, -16, headY + 8);
            cairo_curve_to(p.cr, -18, headY + 60, 10, headY + 80, 30, headY + 62);
            cairo_line_to(p.cr, 24, headY + 50);
            cairo_curve_to(p.cr, 12, headY + 58, 12, headY + 40, 16, headY + 8);
            cairo_close_path(p.cr);
            p.shape(fur);
            drawMouth(p, -34, headY + 24, 18, pose.mouth);
            break;
        }
        case Critter::Bear:
            p.oval(0, headY + 20, 26, 20, inner);
            p.ellipse(0, headY + 10, 10, 7).fill(pal::outline);
            drawMouth(p, 0, headY + 24, 22, pose.mouth);
            break;
    }
    p.blush(-headR * 0.62, headY + 14, 10);
    p.blush(headR * 0.62, headY + 14, 10);
    p.lw = savedLw;
    p.restore();
    // The same conversion as for people: the tilt is not applied, so the result fits the drawn
    // hands when the tilt is 0.
    auto out = [&](Pt h) { return Pt{cx + h.x * k, footY + h.y * k}; };
    return {out(hands.left), out(hands.right)};
}

// Draws an upright figure: of the pose it uses the leg swing, both arms, the eyes and the mouth.
// With no tilt applied, the hands returned match the drawing exactly.
Hands drawBreadstick(Pen& p, double cx, double footY, double height, const PersonPose& pose) {
    const double k = height / 300.0;
    p.save();
    p.translate(cx, footY);
    p.scale(k, k);
    const double savedLw = p.lw;
    p.lw = savedLw / k;
    p.ellipse(0, -2, 45, 8).fill(pal::outline.withAlpha(0.15));
    const Color crust = rgb(0xe0a251), crumb = rgb(0xf3cf8a);
    for (int side : {-1, 1}) {
        double a = rad(pose.legSwing * side);
        Pt top{side * 14.0, -50};
        Pt foot{top.x + std::sin(a) * 30, -12};
        limb(p, top, foot, 10, pal::darkBrown);
        p.oval(foot.x + side * 5, foot.y + 2, 14, 8, pal::darkBrown);
    }
    // The corner radius of 38 is half the width of 76, which turns both ends into half circles.
    // The loaf runs from -290 down to -40, over the tops of the legs.
    p.box(-38, -290, 76, 250, 38, crust);
    for (int i = 0; i < 4; ++i) {
        // Four cuts at -240, -192, -144 and -96, rising 20 units from left to right. The face is
        // painted later and lies over them.
        double y = -240 + i * 48;
        p.seg(-18, y + 14, 18, y - 6, crumb, 10);
    }
    p.shine(-16, -250, 10, 26, 0.3);
    Hands hands;
    auto arm = [&](double angle, int side) {
        // The arms start just inside the loaf's edge at 38 and are painted over it, so no gap
        // opens at the shoulder.
        Pt sh{side * 36.0, -150};
        Pt e = armEnd(sh, 55, angle, side);
        limb(p, sh, e, 10, pal::darkBrown);
        p.disc(e.x, e.y, 9, pal::white);
        return e;
    };
    hands.left = arm(pose.armL, -1);
    hands.right = arm(pose.armR, 1);
    drawEyes(p, -14, 14, -215, 8, pose.eyes);
    drawMouth(p, 0, -196, 20, pose.mouth);
    p.blush(-24, -200, 8);
    p.blush(24, -200, 8);
    p.lw = savedLw;
    p.restore();
    auto out = [&](Pt h) { return Pt{cx + h.x * k, footY + h.y * k}; };
    return {out(hands.left), out(hands.right)};
}

}  // namespace assets::art
