// SCENA articles 1 to 9: each runs the article page with its own content.
#include "articles/article_page.h"
#include "articles/articles.h"

void scena_article_01() { article_page(scena_articles[0]); }
void scena_article_02() { article_page(scena_articles[1]); }
void scena_article_03() { article_page(scena_articles[2]); }
void scena_article_04() { article_page(scena_articles[3]); }
void scena_article_05() { article_page(scena_articles[4]); }
void scena_article_06() { article_page(scena_articles[5]); }
void scena_article_07() { article_page(scena_articles[6]); }
void scena_article_08() { article_page(scena_articles[7]); }
void scena_article_09() { article_page(scena_articles[8]); }
